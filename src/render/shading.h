// Plane shading and the choice of fill pattern and colours for each plane.
#pragma once

#include "raster/gdi.h"

#include <cstdint>
#include <vector>

// Shading state. planeShade (0..8) is the shade of the plane last filled: written by
// choosePlaneFill, starts at 0 when the program starts and carries over between planes and
// frames whenever a plane's shade cannot be computed. displayColours is written by
// takeDisplayColours when a drawing target is set up (the renderer does it every frame).
struct Shading {
    double planeShade = 0;
    long long displayColours = 1LL << 24;
    // The shade each plane's points give this frame, NaN where none can be computed; written
    // by shadePlanes in element order, applied by choosePlaneFill in drawing order.
    std::vector<double> planeShades;
};

extern Shading shading;

// Resets the shading state to its start-of-program values (tests).
void resetShading();

// The nine 8 x 8 fill patterns, rows top first, most significant bit leftmost; pattern n has
// 8n bits set. 0 bits are painted in the drawing colour, 1 bits in the background colour.
extern const uint8_t fillPatterns[9][8];

// displayColours := 2 ^ (colour planes + bits per pixel - 1) as the platform reports them.
void takeDisplayColours();

// Computes planeShades for every plane from the current projection (with shading on), once
// a frame before the planes are filled: done in element order, the work runs at the speed of
// the arithmetic instead of waiting on memory in depth order.
void shadePlanes();

// viewDistance / shadeReference: what every shade of a frame is scaled by (shadeOfPlane).
double shadeFactor();
// The shade plane E gives with the current projection, NaN when none can be computed: how
// squarely the projected triangle of its first three points faces the viewer, times FACTOR
// (shadeFactor(), taken once a frame), clamped to 0..8.
double shadeOfPlane(int e, double factor);

// shadePlanes in two steps, for threads that share the work by ranges: sizePlaneShades (on one
// thread, before the others start), then shadePlaneRange for elements first..last. Both do
// nothing with shading off.
void sizePlaneShades();
void shadePlaneRange(int first, int last);

// What a plane is filled with: fill pattern 0..8 (0 a solid brush) in COLOUR with a black
// background.
struct PlaneFill {
    int pattern;
    Rgb colour;
};

// The fill of plane E when SHADE is the plane shade in force (with shading off, the shade
// does not matter). Reads nothing that changes while planes are drawn.
PlaneFill planeFillOf(int e, double shade);

// The fills of elements FIRST..LAST from their shades SHADES[e] (or 0 for every one when
// SHADES is null) into FILLS[e - FIRST]: planeFillOf, or pattern -1 where the shade is NaN
// (the plane takes the shade carried in drawing order).
void planeFillRange(int first, int last, const double* shades, PlaneFill* fills);

// The shade plane E gives this frame (shading on), NaN when it has none: planeShades[e], or
// computed when the table does not reach E.
double frameShadeOf(int e);

// Sets DC's brush and colours to FILL.
void applyPlaneFill(DeviceContext& dc, const PlaneFill& fill);

// True when element E's name contains a non-empty highlightName: it is drawn in the
// highlight colour.
bool highlighted(int e);

// Sets DC's brush, drawing (text) colour and background colour for filling plane E: with
// shading (settingsFlags 0x40) the shade follows how squarely the projected triangle of the
// first three points faces the viewer; a palette display (at most 256 colours) dithers the
// plane's colour with black, a true-colour display scales the colour. A plane whose name
// contains a non-empty highlightName is drawn in the highlight colour. The shade comes from
// planeShades (computed here when the table does not reach E); where it is NaN, planeShade
// keeps the value of the plane before.
void choosePlaneFill(DeviceContext& dc, int e);
