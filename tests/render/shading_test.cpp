// Plane shading: the shade, the palette pattern and the true-colour scaling.
#include "render/shading.h"

#include "fixture.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Position and depth as projection would leave them; fillFor writes them into the screen tables,
// so the expected shades don't depend on the camera's projection.
struct Corner {
    int x, y;
    double depth;
};

// A plane of three points placed straight on the screen, and its fill chosen.
DeviceContext fillFor(const Corner (&corners)[3], Rgb colour, std::string name = "") {
    // The tests set the view distance, display colours and settings before calling this, and one
    // carries planeShade from one call to the next. The tables are therefore restarted here
    // without a startScene.
    startTables(3, 1);
    for (const Corner& c : corners) {
        // The scene coordinates are placeholders: the screen position and depth written below are
        // what the shading reads.
        const int i = addPoint(0, 0, 0);
        scene.pointScreenX[i] = int16_t(c.x);
        scene.pointScreenY[i] = int16_t(c.y);
        scene.pointDepth[i] = c.depth;
    }
    addElement(true, colour, {1, 2, 3, 1}, std::move(name));
    DeviceContext dc;
    // The shade has to be worked out before the fill is chosen, because choosePlaneFill turns the
    // plane's shade into a pattern or a scaled colour.
    shadePlanes();
    choosePlaneFill(dc, 1);
    return dc;
}

// Which of the nine patterns DC fills with (a solid brush paints like pattern 0).
int patternOf(const DeviceContext& dc) {
    if (dc.brushKind == BrushKind::solid) return 0;
    for (int n = 0; n < 9; ++n)
        if (!std::memcmp(dc.brushPattern, fillPatterns[n], 8)) return n;
    // No expected pattern is -1, so a brush that matches none of the nine fails the comparison in
    // the test.
    return -1;
}

// Equal depths at all three corners make the plane face the viewer. Its shade then grows with the
// view distance, one step per 300: 600 gives 2, 1500 gives 5 and 2400 gives 8.
const Corner faceOn[3] = {{10, 10, 500}, {50, 10, 500}, {10, 40, 500}};
// All corners share x = 10, so the plane projects to a line while its depth varies; its shade is 0
// at either distance used below.
const Corner edgeOn[3] = {{10, 10, 400}, {10, 30, 500}, {10, 50, 700}};

// A pattern is eight rows of eight pixels, and a set bit is a background pixel. Pattern 0 has none
// and looks solid, while pattern 8 sets all 64 and shows only the background colour.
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

// With 256 colours the shade picks the pattern and the colour stays as it is: shade 2 gives 8 - 2
// = 6, and shade 3.7 leaves 4.3, so pattern 4. In true colour the fill is solid and each channel
// becomes 5c / (11 - shade), truncated and capped at 255. At shade 8, 200 gives 333, hence 255,
// and 100 gives 166; at shade 0 they give 90 and 45.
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
        // brushColour is compared only for pattern 0; the other patterns are drawn from the text
        // and background colours checked above.
        if (c.pattern == 0) {
            EXPECT_EQ(dc.brushColour, c.drawn) << c.what;
        }
    }
}

TEST(Shading, HighlightAndShadingOffAreUnscaledSolidFills) {
    for (long long colours : {256LL, 1LL << 24}) {
        startScene(0, 0);
        // Face-on at 2400 is shade 8, which in true colour would scale {200, 100, 0} to {255, 166,
        // 0}. Getting the colours back unchanged shows that the scaling was bypassed.
        view.viewDistance = 2400;
        shading.displayColours = colours;
        settings.highlightName = "oo";
        settings.highlight = Rgb{128, 0, 128};
        DeviceContext dc = fillFor(faceOn, {200, 100, 0}, "door");
        EXPECT_EQ(patternOf(dc), 0);
        EXPECT_EQ(dc.textColour, (Rgb{128, 0, 128}));

        settings.highlightName = "Door"; // case-sensitive: no highlight
        settings.settingsFlags &= ~flagShading;
        dc = fillFor(faceOn, {200, 100, 0}, "door");
        EXPECT_EQ(patternOf(dc), 0);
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
    // Two corners coincide, so the three points span no plane and give no shade. The 5 left by the
    // call before must survive, and it selects pattern 8 - 5 = 3.
    const Corner twoEqual[3] = {{10, 10, 500}, {10, 10, 500}, {30, 40, 500}};
    const DeviceContext dc = fillFor(twoEqual, {1, 2, 3});
    EXPECT_DOUBLE_EQ(shading.planeShade, 5);
    EXPECT_EQ(patternOf(dc), 3);
}

TEST(Shading, FillRangeIsPlaneFillOfEachPlane) {
    // Planes whose red channel scales to a whole number or just beside one (where a division
    // done otherwise would truncate to the next), the ends 0 and 8, and NaN; runs of every
    // length modulo four.
    std::vector<double> shades;
    std::vector<Rgb> colours;
    for (int c : {200, 139, 77, 254, 1})
        for (int k = c * 5 / 11 + 1; k <= std::min(255, c * 5 / 3); k += 3)
            for (double nudge : {0.0, 1e-9, -1e-9}) {
                // Solves 5c / (11 - shade) = k for the shade, so red lands on the whole number k;
                // the bounds on k keep the shade between 0 and 8. For c = 200 and k = 100 the
                // shade is 1: a nudge up still truncates to 100, a nudge down to 99.
                shades.push_back(11 - 5.0 * c / k + nudge);
                colours.push_back(Rgb{uint8_t(c), uint8_t(255 - c), uint8_t(c / 2)});
            }
    for (double shade : {0.0, 8.0, std::nan("")})
        shades.push_back(shade), colours.push_back(Rgb{200, 100, 60});
    const int count = int(shades.size());
    // Only shades gets the unused slot 0; colours stays zero-based, hence the e - 1 when the
    // elements are added.
    shades.insert(shades.begin(), 0); // element numbers from 1
    for (long long displayColours : {256LL, 1LL << 24})
        for (bool shadingOn : {true, false})
            for (const char* highlight : {"", "oo"}) {
                startScene(0, 0);
                for (int e = 1; e <= count; ++e)
                    addElement(true, colours[size_t(e - 1)], {}, e % 3 ? "wall" : "door");
                shading.displayColours = displayColours;
                if (!shadingOn) settings.settingsFlags &= ~flagShading;
                settings.highlightName = highlight;
                settings.highlight = Rgb{128, 0, 128};
                // The last three elements hold the shades 0, 8 and NaN, so moving the end of the
                // range also moves these special values in and out of its tail.
                for (int first = 1; first <= 4; ++first)
                    for (int last = count - 3; last <= count; ++last) {
                        std::vector<PlaneFill> fills(static_cast<size_t>(count));
                        // The shades are indexed by element number, but the fills by distance from
                        // first: fills[0] belongs to element first.
                        planeFillRange(first, last, shades.data(), fills.data());
                        for (int e = first; e <= last; ++e) {
                            const std::string what = "element " + std::to_string(e) + " of " +
                                                     std::to_string(first) + ".." +
                                                     std::to_string(last);
                            const PlaneFill got = fills[size_t(e - first)];
                            // Pattern -1 marks a plane without a shade of its own. The count is a
                            // multiple of three, so this element is named "door" and must give -1
                            // even when the highlight matches or shading is off.
                            if (std::isnan(shades[size_t(e)])) {
                                EXPECT_EQ(got.pattern, -1) << what;
                                continue;
                            }
                            const PlaneFill one = planeFillOf(e, shades[size_t(e)]);
                            ASSERT_EQ(got.pattern, one.pattern) << what;
                            ASSERT_EQ(got.colour, one.colour) << what;
                        }
                    }
            }
}

} // namespace

TEST(Shading, RangeShadeIsShadeOfEachPlane) {
    // Planes with whole and broken corners, too few points, points out of the tables, a
    // corner repeated, depths that are not numbers or infinite, and elements that are no
    // plane; ranges of every length modulo four, across the groups the range is read in.
    const int points = 40, count = 150;
    startScene(points, count);
    unsigned seed = 12345;
    // A fixed seed and unsigned wraparound repeat the same scene on every run. The result lies in
    // 0 .. n - 1, and the shift drops the low bits, which repeat soonest in such a generator.
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int i = 1; i <= points; ++i) {
        const int p = addPoint(0, 0, 0);
        scene.pointScreenX[p] = int16_t(next(4000) - 2000);
        scene.pointScreenY[p] = int16_t(next(3000) - 1500);
        // One depth in five is exactly 500, so that corners of equal depth occur together; the
        // rest reach about 528 or about 14386.
        scene.pointDepth[p] = next(5) == 0 ? 500 : 100 + next(next(2) ? 100000 : 3000) / 7.0;
    }
    // Set after the loop, which would otherwise overwrite these special points.
    scene.pointDepth[3] = std::nan("");
    scene.pointDepth[4] = INFINITY;
    scene.pointDepth[5] = -INFINITY;
    // Points 6 and 7 have different numbers but the same place and depth, so a plane can be
    // degenerate without repeating a point number.
    scene.pointScreenX[6] = scene.pointScreenX[7], scene.pointScreenY[6] = scene.pointScreenY[7];
    scene.pointDepth[6] = scene.pointDepth[7];
    for (int e = 1; e <= count; ++e) {
        auto corner = [&] { return next(12) == 0 ? (next(2) ? -3 : 30000) : 1 + next(points); };
        const int a = corner(), b = next(6) == 0 ? a : corner(), c = corner();
        switch (next(8)) {
        case 0:
            addElement(true, {1, 2, 3}, {a, b});
            break;
        case 1:
            // The corner list would do for a triangle, so only the plane flag can make this
            // element's shade NaN.
            addElement(false, {1, 2, 3}, {a, b, c, a});
            break;
        default:
            addElement(true, {1, 2, 3}, {a, b, c, corner(), a});
            break;
        }
    }
    // Must come before the fill and the comparisons, which use planeShades up to element count.
    sizePlaneShades();
    for (double distance : {1700.0, 2600.0, 5000.0})
        for (int first = 1; first <= 4; ++first)
            for (int last = count - 3; last <= count; ++last) {
                view.viewDistance = distance; // shades up to about 6, and near 8 on both sides
                // No shade is negative, so -1 still standing outside first .. last proves that the
                // range wrote nothing beyond its ends.
                std::fill(shading.planeShades.begin(), shading.planeShades.end(), -1.0);
                shadePlaneRange(first, last);
                for (int e = 1; e <= count; ++e) {
                    const double got = shading.planeShades[size_t(e)];
                    const double want = e < first || e > last     ? -1.0
                                        : scene.elementIsPlane[e] ? shadeOfPlane(e, shadeFactor())
                                                                  : std::nan("");
                    // Comparing bits demands the same rounding and tells 0 from -0. NaN never
                    // equals itself and its bits may differ between two ways of computing it, so
                    // any two NaNs count as equal.
                    ASSERT_TRUE(std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(want) ||
                                (std::isnan(got) && std::isnan(want)))
                        << "element " << e << " of " << first << ".." << last << ": " << got
                        << " against " << want;
                }
            }
}
