// The scene renderer: vertex collection, drawing modes, discs, planes, lines, wireframe.
#include "render/renderer.h"

#include "fixture.h"
#include "render/frame.h"
#include "render/labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

struct ScreenPoint {
    int x, y;
    double depth = 500;
};

using Vertices = std::vector<std::pair<int, int>>;

// A plane over points placed straight on a 100 x 80 screen; its collected vertices.
Vertices collected(const std::vector<ScreenPoint>& points, std::initializer_list<int> list) {
    startScene(int(points.size()), 1);
    for (const ScreenPoint& p : points) {
        const int i = addPoint(0, 0, 0);
        scene.pointScreenX[i] = int16_t(p.x);
        scene.pointScreenY[i] = int16_t(p.y);
        scene.pointDepth[i] = p.depth;
    }
    addElement(true, {255, 0, 0}, list);
    markPoints(100, 80);
    const int n = collectPlaneVertices(1);
    Vertices out;
    for (int k = 0; k < n; ++k)
        out.emplace_back(scene.polygonX[k], scene.polygonY[k]);
    return out;
}

TEST(Renderer, PlaneVerticesFollowTheGuardWindow) {
    const ScreenPoint a{10, 10}, b{50, 10}, c{10, 40}, d{60, 60};
    // The triangle's list repeats its first point, and the first point is stored first.
    EXPECT_EQ(collected({a, b, c}, {1, 2, 3, 1}),
              (Vertices{{10, 10}, {10, 10}, {50, 10}, {10, 40}, {10, 10}}));
    // A first point at x = 3W is stored; the points after it are skipped until one lies in
    // the guard window together with the point before it.
    EXPECT_EQ(collected({{300, 10}, b, c, d}, {1, 2, 3, 4, 1}),
              (Vertices{{300, 10}, {10, 40}, {60, 60}}));
    // Left of -W the first point is not stored at all; 2W and -H are still inside.
    EXPECT_EQ(collected({{-101, 10}, {200, -80}, c}, {1, 2, 3, 1}), (Vertices{{10, 40}}));
    // A point not in front of nearDepth is dropped; the point after it still counts.
    EXPECT_EQ(collected({a, {50, 10, 0}, c, d}, {1, 2, 3, 4, 1}),
              (Vertices{{10, 10}, {10, 10}, {10, 40}, {60, 60}, {10, 10}}));
}

TEST(Renderer, PlaneVerticesStopAtTheRoomGiven) {
    const ScreenPoint a{10, 10}, b{50, 10}, c{10, 40}, d{60, 60};
    const Vertices all = collected({a, b, c, d}, {1, 2, 3, 4, 1}); // six: five slots and the first
    ASSERT_EQ(all.size(), 6u);
    int16_t xs[8], ys[8];
    for (int room : {0, 1, 4, 5, 6, 8}) {
        const int n = collectVertices(1, xs, ys, room);
        Vertices got;
        for (int k = 0; k < n; ++k)
            got.emplace_back(xs[k], ys[k]);
        EXPECT_EQ(got, Vertices(all.begin(), all.begin() + std::min<int>(room, 6))) << room;
    }
}

} // namespace

namespace {

constexpr int W = 100, H = 80;

// Screen pixel of scene point (x, y) in the fixture's view.
int sx(int x) {
    return W / 2 + x;
}
int sy(int y) {
    return H / 2 - y;
}

TEST(Renderer, CombinedPlanesMixWithTheBackground) {
    struct Case {
        uint32_t flags;
        Rgb back, front, overlap, clear;
    } cases[] = {
        {flagDarkBackground | flagSolid | flagCombine, red, green, yellow, black},
        {flagSolid | flagCombine, yellow, cyan, green, white},
        {flagDarkBackground | flagSolid, red, green, green, black}, // no combining: overwrite
    };
    for (const Case& c : cases) {
        startScene(8, 2);
        addSquare(-20, -20, 10, 10, 0, c.back);   // depth 1000, drawn first
        addSquare(-10, -10, 20, 20, 10, c.front); // depth 990
        drawWith(c.flags);
        Canvas canvas(W, H);
        renderScene(canvas.dc);
        EXPECT_EQ(canvas.at(sx(0), sy(0)), c.overlap);
        EXPECT_EQ(canvas.at(sx(-15), sy(-15)), c.back);
        EXPECT_EQ(canvas.at(sx(15), sy(15)), c.front);
        EXPECT_EQ(canvas.at(2, 2), c.clear);
    }
}

TEST(Renderer, NearerElementsCoverFartherOnesWhateverTheirOrder) {
    startScene(8, 3);
    const int a = addPoint(-40, 0, -10), b = addPoint(40, 0, -10); // behind the plane
    const int c = addPoint(-40, 5, 10), d = addPoint(40, 5, 10);   // in front of it
    addElement(false, {}, {a, b});
    addSquare(-20, -20, 20, 20, 0, red);
    addElement(false, {}, {c, d});
    drawWith(flagDarkBackground | flagSolid);
    Canvas canvas(W, H);
    renderScene(canvas.dc);
    EXPECT_EQ(canvas.at(sx(0), sy(0)), red);      // the line behind is painted over
    EXPECT_EQ(canvas.at(sx(-30), sy(0)), yellow); // beside the plane it shows
    EXPECT_EQ(canvas.at(sx(0), sy(5)), yellow);   // the line in front stays on top
}

TEST(Renderer, WireframeDrawsEveryElementInTheLineOrHighlightColour) {
    struct Case {
        const char* highlightName;
        const char* name;
        Rgb drawn;
    } cases[] = {
        {"", "roof", yellow}, // the empty text occurs in every name, but highlights nothing
        {"oo", "roof", {128, 0, 128}},
        {"Roof", "roof", yellow},
    };
    for (const Case& c : cases) {
        startScene(4, 1);
        addSquare(-20, -20, 20, 20, 0, red, c.name);
        drawWith(flagDarkBackground); // no solid bit: wireframe
        settings.highlightName = c.highlightName;
        Canvas canvas(W, H);
        renderScene(canvas.dc);
        EXPECT_EQ(canvas.count(red), 0) << c.name;
        EXPECT_EQ(canvas.at(sx(0), sy(-20)), c.drawn) << c.highlightName;
        EXPECT_EQ(canvas.at(sx(0), sy(0)), black) << "nothing is filled";
    }
}

// The frame the points pass should give: discs as ellipses in their boxes on a cleared target.
void expectDiscs(std::initializer_list<std::array<int, 4>> boxes, const Canvas& canvas) {
    Canvas expected(W, H);
    clearSurface(expected.dc, black);
    setRop2(expected.dc, RasterOp::merge);
    selectPen(expected.dc, PenStyle::solid, 1, white);
    selectSolidBrush(expected.dc, white);
    for (const auto& box : boxes)
        ellipse(expected.dc, box[0], box[1], box[2], box[3]);
    EXPECT_EQ(canvas.surface.pixels, expected.surface.pixels);
}

TEST(Renderer, DiscsHaveTheRadiusOfTheirDepthAndAnInclusiveBound) {
    startScene(5, 0);
    addPoint(0, 0, 900, 2);   // depth 100: r = trunc(10 / 100 * 2 + 1) = 1
    addPoint(-50, 30, 0, 90); // depth 1000, on x = 0: r = trunc(0.9 + 1) = 1
    addPoint(50, -40, 0, 1);  // at x = W and y = H: still drawn
    addPoint(-52, 0, 0, 5);   // at x = -1: not drawn
    addPoint(10, 10, 0, 0);   // radius 0: not drawn
    drawWith(flagDarkBackground | flagPoints);
    Canvas canvas(W, H);
    renderScene(canvas.dc);
    expectDiscs({{49, 39, 52, 42}, {-1, 9, 2, 12}, {99, 79, 102, 82}}, canvas);
}

TEST(Renderer, DiscsBehindNearDepthOrWithoutPointsBitAreNotDrawn) {
    startScene(2, 0);
    addPoint(0, 0, 1500, 300); // depth -500: behind the viewer
    addPoint(10, 0, 0, 300);   // depth 1000
    drawWith(flagDarkBackground | flagPoints);
    Canvas canvas(W, H);
    renderScene(canvas.dc);
    expectDiscs({{sx(10) - 4, sy(0) - 4, sx(10) + 5, sy(0) + 5}}, canvas);
    view.nearDepth = 1000; // not greater than nearDepth: not drawn
    renderScene(canvas.dc);
    expectDiscs({}, canvas);

    drawWith(flagDarkBackground);
    renderScene(canvas.dc);
    expectDiscs({}, canvas);
    EXPECT_EQ(scene.pointScreenX[1], sx(0)); // still projected
}

TEST(Renderer, LabelsNeedAPositionStrictlyInsideTheSurface) {
    struct Case {
        int x, y;
        bool drawn;
    } cases[] = {{W - 1, 40, true}, {W, 40, false}, {0, 40, false},
                 {1, 1, true},      {50, H, false}, {50, 0, false}};
    startScene(1, 0);
    addPoint(0, 0, 0, 0, "[TEXT/255/0/0/Hi]");
    drawWith(flagDarkBackground | flagPoints | flagLabels);
    Canvas canvas(W, H);
    for (const Case& c : cases) {
        scene.pointScreenX[1] = int16_t(c.x);
        scene.pointScreenY[1] = int16_t(c.y);
        canvas.dc.textColour = black;
        drawPointLabel(canvas.dc, 1);
        EXPECT_EQ(canvas.dc.textColour == red, c.drawn) << c.x << "," << c.y;
        EXPECT_EQ(canvas.dc.font, 0);
    }
}

TEST(Renderer, SolidModeLabelsSitOnABoxOfTheBackground) {
    for (bool dark : {true, false}) {
        startScene(2, 1);
        addPoint(-30, 0, 0, 1200);                   // a disc of radius 13, drawn first
        addPoint(-30, 0, 0, 0, "[TEXT/0/0/255/MM]"); // a label over it
        addElement(true, red, {1, 1, 1});            // a plane, so that solid mode is on
        drawWith((dark ? uint32_t(flagDarkBackground) : 0u) | flagSolid | flagPoints | flagLabels);
        display.maxAbsCoordinate = 1e6; // font size floor(34 - 0.004) = 33
        Canvas canvas(W, H);
        renderScene(canvas.dc);

        const Rgb back = dark ? black : white, disc = dark ? white : black;
        Canvas expected(W, H);
        clearSurface(expected.dc, back);
        selectPen(expected.dc, PenStyle::solid, 1, disc);
        selectSolidBrush(expected.dc, disc);
        ellipse(expected.dc, sx(-30) - 13, sy(0) - 13, sx(-30) + 14, sy(0) + 14);
        setBkMode(expected.dc, BkMode::opaque);
        setTextColor(expected.dc, Rgb{0, 0, 255});
        setBkColor(expected.dc, back);
        selectFont(expected.dc, createFont("Arial", 33));
        textOut(expected.dc, sx(-30), sy(0), "MM");
        EXPECT_EQ(canvas.surface.pixels, expected.surface.pixels) << "dark " << dark;
        EXPECT_EQ(canvas.at(sx(-30) + 1, sy(0) + 1), back); // the box covers the disc
    }
}

} // namespace
