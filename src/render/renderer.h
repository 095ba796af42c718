// The scene renderer: one complete frame into the current drawing target.
#pragma once

#include "platform/gdi.h"

// Draws one frame of the scene with the current view into DC's target (W x H its size):
// clear, projection, points pass, solid depth-sorted elements or wireframe.
void renderScene(DeviceContext& dc);

// Stores plane E's vertices for a W x H surface in scene.polygonX/Y and returns their number:
// the first point when it is not left of -W or above -H, then every point of the list whose
// predecessor and itself lie in the guard window (-W..2W, -H..2H) and whose depth is greater
// than nearDepth. Reads the projection of the current frame.
int collectPlaneVertices(int e, int width, int height);
