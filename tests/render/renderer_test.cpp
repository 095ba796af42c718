// The scene renderer: vertex collection, drawing modes, discs, planes, lines, wireframe.
#include "render/renderer.h"

#include "fixture.h"

#include <gtest/gtest.h>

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
    const int n = collectPlaneVertices(1, 100, 80);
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
    // A first point at x = 3W is stored, but no point after it until a point and its
    // predecessor are both inside the guard window.
    EXPECT_EQ(collected({{300, 10}, b, c, d}, {1, 2, 3, 4, 1}),
              (Vertices{{300, 10}, {10, 40}, {60, 60}}));
    // Left of -W the first point is not stored at all; 2W and -H are still inside.
    EXPECT_EQ(collected({{-101, 10}, {200, -80}, c}, {1, 2, 3, 1}), (Vertices{{10, 40}}));
    // A point not in front of nearDepth is dropped; the point after it still counts.
    EXPECT_EQ(collected({a, {50, 10, 0}, c, d}, {1, 2, 3, 4, 1}),
              (Vertices{{10, 10}, {10, 10}, {10, 40}, {60, 60}, {10, 10}}));
}

} // namespace
