// The frame drawn by several threads: per-element work by element ranges, then clearing and
// filling by horizontal bands, each band drawing in depth order what touches its rows.
#pragma once

#include "raster/gdi.h"

// renderScene's frame, the same bytes as on one thread, drawn with frameThreads() threads.
void renderInBands(DeviceContext& dc);

// Whether the bands may take the widest vector instructions the processor has (on by
// default); off, they take the paths of processors without them, which give the same frames.
// For tests, which check both paths on one machine.
void bandsUseWideVectors(bool wide);
