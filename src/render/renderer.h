// The scene renderer: one complete frame into the current drawing target.
#pragma once

#include "raster/gdi.h"

// How frames are drawn, for tests and benchmarks that compare the ways (the same bytes either
// way). frontToBack: in solid mode with the copy operation, the elements are drawn nearest
// first under a cover mask, hidden planes skipped before they are set up, and the background
// fills what is left (or, when discs or labels lie under the elements, is cleared first;
// in bands always); else every element is drawn farthest first over a cleared frame.
// nearestFirstFrom: the least number of elements for which frontToBack draws nearest first;
// a frame of fewer (the samples have a few hundred at most) is drawn farthest first, since
// the mask's fill of what is left costs more than the little overdraw it saves there.
struct RenderOptions {
    bool frontToBack = true;
    int nearestFirstFrom = 256;
};
extern RenderOptions renderOptions;
void resetRenderOptions();

// Draws one frame of the scene with the current view into DC's target (W x H its size):
// clear, projection, points pass, solid depth-sorted elements or wireframe.
void renderScene(DeviceContext& dc);

// Notes for every point what the element passes test: its packed screen position, whether
// it lies in the guard window (-W..2W, -H..2H) of a W x H surface, whether its depth is
// greater than nearDepth, and whether it is not left of -W nor above -H. The renderer calls
// it after projecting; collectPlaneVertices reads it.
void markPoints(int width, int height);

// Stores plane E's vertices in scene.polygonX/Y and returns their number: the first point
// when it is not left of -W nor above -H, then every point of the list whose predecessor and
// itself lie in the guard window and whose depth is greater than nearDepth.
int collectPlaneVertices(int e);
