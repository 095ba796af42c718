// The scene renderer: one complete frame into the current drawing target.
#pragma once

#include "platform/gdi.h"

// Draws one frame of the scene with the current view into DC's target (W x H its size):
// clear, projection, points pass, solid depth-sorted elements or wireframe.
void renderScene(DeviceContext& dc);
