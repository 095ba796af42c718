// Plane shading: the shade, the palette pattern and the true-colour scaling.
#include "render/shading.h"

#include "fixture.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// Checks how a plane's shade becomes a fill. The helper fillFor builds a scene of one plane from
// three corners, runs shadePlanes and choosePlaneFill on a new device context, and the tests read
// back its brush and colours. Distance, colour count, highlight and flags are inputs too, but they
// sit in the global view, shading and settings records and must be set before fillFor is called.
// With 256 colours the shade picks a dither pattern; in true colour it scales the plane's colour
// instead.
struct Corner {
    int x, y;
    double depth;
};

// A plane of three points placed straight on the screen, and its fill chosen.
DeviceContext fillFor(const Corner (&corners)[3], Rgb colour, std::string name = "") {
    startTables(3, 1);
    for (const Corner& c : corners) {
        const int i = addPoint(0, 0, 0);
        // The screen position and depth are written over the point directly, so no camera
        // projection takes part in the expected shades.
        scene.pointScreenX[i] = int16_t(c.x);
        scene.pointScreenY[i] = int16_t(c.y);
        scene.pointDepth[i] = c.depth;
    }
    addElement(true, colour, {1, 2, 3, 1}, std::move(name));
    DeviceContext dc;
    // Shading comes first, because the fill depends on the shade worked out here.
    shadePlanes();
    choosePlaneFill(dc, 1);
    return dc;
}

// Which of the nine patterns DC fills with (a solid brush paints like pattern 0).
int patternOf(const DeviceContext& dc) {
    if (dc.brushKind == BrushKind::solid) return 0;
    for (int n = 0; n < 9; ++n)
        if (!std::memcmp(dc.brushPattern, fillPatterns[n], 8)) return n;
    // No table entry matches, so the comparison with an expected pattern fails.
    return -1;
}

const Corner faceOn[3] = {{10, 10, 500}, {50, 10, 500}, {10, 40, 500}};
// One x for all three corners leaves no area on the screen, yet depth grows by 100 and then by 200
// over equal steps in y, so the points still span a plane in space.
const Corner edgeOn[3] = {{10, 10, 400}, {10, 30, 500}, {10, 50, 700}};

TEST(Shading, PatternsHaveEightBackgroundPixelsPerStep) {
    for (int n = 0; n < 9; ++n) {
        int bits = 0;
        for (uint8_t row : fillPatterns[n])
            bits += std::popcount(row);
        EXPECT_EQ(bits, 8 * n) << "pattern " << n;
    }
}

TEST(Shading, DisplayColoursFollowTheReportedDepth) {
    platform::setReportedColours(256);
    takeDisplayColours();
    EXPECT_EQ(shading.displayColours, 256); // 2 ^ (1 plane + 8 bits - 1)
    platform::setReportedColours(1 << 24);
    takeDisplayColours();
    EXPECT_EQ(shading.displayColours, 1 << 24);
}

TEST(Shading, ShadeChoosesPatternOrScaledColour) {
    struct Case {
        const char* what;
        const Corner (&corners)[3];
        double distance;
        long long colours;
        Rgb colour;
        int pattern;
        Rgb drawn;
    } cases[] = {
        {"face-on at 600: shade 2", faceOn, 600, 256, {200, 100, 0}, 6, {200, 100, 0}},
        {"face-on at 1110: shade 3.7", faceOn, 1110, 256, {200, 100, 0}, 4, {200, 100, 0}},
        {"face-on at 2400: shade 8", faceOn, 2400, 256, {200, 100, 0}, 0, {200, 100, 0}},
        {"edge-on: shade 0", edgeOn, 600, 256, {200, 100, 0}, 8, {200, 100, 0}},
        {"true colour, shade 8", faceOn, 2400, 1 << 24, {200, 100, 0}, 0, {255, 166, 0}},
        {"true colour, shade 0", edgeOn, 2400, 1 << 24, {200, 100, 0}, 0, {90, 45, 0}},
        {"true colour, shade 2", faceOn, 600, 1 << 24, {90, 180, 255}, 0, {50, 100, 141}},
    };
    for (const Case& c : cases) {
        startScene(0, 0);
        view.viewDistance = c.distance;
        shading.displayColours = c.colours;
        const DeviceContext dc = fillFor(c.corners, c.colour);
        EXPECT_EQ(patternOf(dc), c.pattern) << c.what;
        EXPECT_EQ(dc.textColour, c.drawn) << c.what;
        EXPECT_EQ(dc.bkColour, (Rgb{0, 0, 0})) << c.what;
        if (c.pattern == 0) {
            EXPECT_EQ(dc.brushColour, c.drawn) << c.what;
        }
    }
}

TEST(Shading, HighlightAndShadingOffAreUnscaledSolidFills) {
    for (long long colours : {256LL, 1LL << 24}) {
        startScene(0, 0);
        view.viewDistance = 2400;
        shading.displayColours = colours;
        // The highlight name matches as a part of the element's name: "oo" is found in "door".
        settings.highlightName = "oo";
        settings.highlight = Rgb{128, 0, 128};
        DeviceContext dc = fillFor(faceOn, {200, 100, 0}, "door");
        EXPECT_EQ(patternOf(dc), 0);
        EXPECT_EQ(dc.textColour, (Rgb{128, 0, 128}));

        settings.highlightName = "Door"; // case-sensitive: no highlight
        settings.settingsFlags &= ~flagShading;
        dc = fillFor(faceOn, {200, 100, 0}, "door");
        EXPECT_EQ(patternOf(dc), 0);
        // Shade 8 in true colour would have scaled this to {255, 166, 0}, so the unchanged colour
        // shows that scaling was skipped.
        EXPECT_EQ(dc.textColour, (Rgb{200, 100, 0}));
    }
}

TEST(Shading, DegeneratePlaneKeepsTheShadeOfThePlaneBefore) {
    startScene(0, 0);
    shading.displayColours = 256;
    EXPECT_EQ(shading.planeShade, 0); // the program starts with shade 0
    view.viewDistance = 1500;
    fillFor(faceOn, {1, 2, 3}); // shade 5
    EXPECT_DOUBLE_EQ(shading.planeShade, 5);
    // Two corners coincide in position and depth, so the three points define no plane and no new
    // shade can come from them.
    const Corner twoEqual[3] = {{10, 10, 500}, {10, 10, 500}, {30, 40, 500}};
    const DeviceContext dc = fillFor(twoEqual, {1, 2, 3});
    EXPECT_DOUBLE_EQ(shading.planeShade, 5);
    EXPECT_EQ(patternOf(dc), 3);
}

} // namespace
