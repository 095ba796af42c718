// The steps of a frame that the one-thread renderer and the band-parallel one share.
// Internal to render/.
#pragma once

#include "raster/gdi.h"

#include <cstdint>

// Frame set-up: projection constants, trig cache, display colours, the drawing mode's raster
// operation and background mode on DC, and (when CLEAR) the clear of DC's target (its clip
// rows).
void setUpFrame(DeviceContext& dc, bool clear);

// The colour frames are cleared to: black on a dark background, white on a light one.
Rgb frameBackground();

// Whether the solid elements of this frame may be drawn nearest first under a cover mask
// (renderOptions allow it for this many elements, solid mode, DC's operation is the copy):
// each plane's brush then paints every pixel of its interior, and each line its pixels, in a
// colour that does not depend on what lies below.
bool frontToBackFits(const DeviceContext& dc);

// The frame's cover mask, sized for DC's target; shared by the bands, each using its rows.
CoverMask& frameCover(const DeviceContext& dc);

// Points and elements the tables hold of pointCount and elementCount.
int framePoints();
int frameElements();

// The points pass for points first..last: disc colour, then for each point its projection
// (when PROJECT), its disc and, with labels on, its label.
void drawPointRange(DeviceContext& dc, int first, int last, bool project);
// The pen, brush and colours of the discs.
void selectDiscPaint(DeviceContext& dc);
// Point I's disc, when it has one and lies on the surface.
void drawDisc(DeviceContext& dc, int i);
// The ellipse box (left, top, right, bottom) of point I's disc on a W x H surface; false when
// the point draws no disc.
bool discBox(int i, int width, int height, int16_t box[4]);

// markPoints in two steps for threads: sizeMarks on one thread first (it also notes W x H),
// then markPointRange for points first..last.
void sizeMarks(int width, int height);
void markPointRange(int first, int last);
// projectPoint and markPointRange for points first..last, in one pass (after sizeMarks).
void projectAndMarkRange(int first, int last);
// The marks' tables by point, the packed screen positions and the flags: for walks that ask
// ahead for them.
const uint32_t* markPositions();
const uint8_t* markFlags();

// collectPlaneVertices into XS, YS (at most ROOM vertices).
int collectVertices(int e, int16_t* xs, int16_t* ys, int room);
// For elements FIRST..LAST, collectVertices less the vertices no fill uses (each one equal to
// the vertex before it, and a last one equal to the first), packed as markPositions holds
// them: element FIRST + i's into AT + i * STRIDE when at most ROOM remain, their number into
// KEPT[i], else -1 there; LISTED[i] gets what collectVertices would return, when KEPT[i] is
// not -1.
void collectFillVertexRange(int first, int last, uint32_t* at, int stride, int room, int* kept,
                            int* listed);
// The kept segments of element E, as pairs of ends in XS, YS (room for 2 * elementSlots(e)).
// Returns the number of ends.
int collectSegments(int e, int16_t* xs, int16_t* ys);
// The slots of E's point list the renderer reads.
int elementSlots(int e);
// The highlight colour when E's name holds a non-empty highlightName, else the line colour.
Rgb lineColourOf(int e);
