// The frame drawn by several threads: per-element work by element ranges, then clearing and
// filling by horizontal bands, each band drawing in depth order what touches its rows.
#pragma once

#include "raster/gdi.h"

// renderScene's frame, the same bytes as on one thread, drawn with frameThreads() threads.
void renderInBands(DeviceContext& dc);
