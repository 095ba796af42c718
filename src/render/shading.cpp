// Plane shading: shade from the projected normal, pattern and colours for the fill.
#include "render/shading.h"

#include "platform/platform.h"
#include "records/camera.h"
#include "records/model.h"
#include "records/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Turns the projected corners of each plane into a shade, and the shade into the brush and colours
// the plane is filled with. shadePlanes reads screen positions and depths, so it must follow the
// projection; choosePlaneFill then applies its results plane by plane in drawing order. Both work
// on this one object, whose planeShade carries over, so drawing order decides the look of a plane
// without a shade of its own.
Shading shading;

void resetShading() {
    shading = Shading{};
}

const uint8_t fillPatterns[9][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

void takeDisplayColours() {
    // The clamp keeps the shift below defined and its result positive. One plane of 8 bits gives
    // 2^8 = 256, still a palette display.
    const int exponent = std::clamp(platform::colourPlanes() + platform::bitsPerPixel() - 1, 0, 62);
    shading.displayColours = 1LL << exponent;
}

namespace {

constexpr double noShade = std::numeric_limits<double>::quiet_NaN();

// The shade of plane E from its first three points, or NaN when the normal has no length
// (or E has fewer than three points).
double shadeOf(int e) {
    if (scene.elementPointCount[e] < 3) return noShade;
    const int p1 = pointOf(e, 1), p2 = pointOf(e, 2), p3 = pointOf(e, 3);
    const double ax = scene.pointScreenX[p2] - scene.pointScreenX[p1];
    const double ay = scene.pointScreenY[p2] - scene.pointScreenY[p1];
    const double az = scene.pointDepth[p2] - scene.pointDepth[p1];
    const double bx = scene.pointScreenX[p3] - scene.pointScreenX[p1];
    const double by = scene.pointScreenY[p3] - scene.pointScreenY[p1];
    const double bz = scene.pointDepth[p3] - scene.pointDepth[p1];
    const double nx = ay * bz - az * by;
    const double ny = az * bx - ax * bz;
    const double nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Collinear or coincident corners give length 0; the negated test also turns away a NaN
    // length.
    if (!(len > 0)) return noShade;
    // |nz| / len is 1 for a plane square to the view and 0 for one seen edge-on; fabs makes the
    // winding of the corners irrelevant.
    const double shade = ((view.viewDistance / view.shadeReference) * std::fabs(nz)) / len;
    // A shade that is not a number (a view value that is not one) counts as 0.
    return shade >= 8 ? 8 : (shade > 0 ? shade : 0);
}

} // namespace

bool highlighted(int e) {
    return !settings.highlightName.empty() &&
           scene.elementNames[e].find(settings.highlightName) != std::string::npos;
}

void shadePlanes() {
    if (!(settings.settingsFlags & flagShading)) return;
    const int count = std::min<int>(scene.elementCount, storedElements() - 1);
    // Elements count from 1, hence the extra entry. The table never shrinks here.
    if (int(shading.planeShades.size()) < count + 1) shading.planeShades.resize(count + 1);
    for (int e = 1; e <= count; ++e)
        shading.planeShades[e] = scene.elementIsPlane[e] ? shadeOf(e) : noShade;
}

void choosePlaneFill(DeviceContext& dc, int e) {
    const bool shadingOn = (settings.settingsFlags & flagShading) != 0;
    const bool palette = shading.displayColours <= 256;
    if (shadingOn) {
        const double shade =
            e < int(shading.planeShades.size()) ? shading.planeShades[e] : shadeOf(e);
        // False only for NaN, which leaves the previous plane's shade in force.
        if (shade == shade) shading.planeShade = shade;
    }
    // Shade 0 gives pattern 8, 2.5 gives 5 and 8 gives 0; the 0..8 range of planeShade keeps the
    // index inside fillPatterns.
    const int pattern = shadingOn && palette ? int(8 - shading.planeShade) : 0;

    Rgb colour = scene.elementColor[e];
    if (highlighted(e)) {
        colour = settings.highlight;
    } else if (!palette && shadingOn) {
        // The divisor runs from 2.2 at shade 0 to 0.6 at shade 8. Above shade 6 it brightens, so
        // 200 at shade 8 would reach 333 and is capped at 255.
        const double f = (11 - shading.planeShade) / 5;
        auto scale = [f](uint8_t c) { return uint8_t(std::min(255.0, c / f)); };
        colour = Rgb{scale(colour.r), scale(colour.g), scale(colour.b)};
    }
    setTextColor(dc, colour);
    setBkColor(dc, Rgb{0, 0, 0});
    // Pattern 0 paints every pixel in the drawing colour: the same as a solid brush.
    if (pattern == 0)
        selectSolidBrush(dc, colour);
    else
        selectPatternBrush(dc, fillPatterns[pattern]);
}
