// The view: rotation, projection, clamping, fitting.
#include "records/camera.h"

#include "records/display.h"
#include "records/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

// Checks the camera through the global scene, view and display records, which the fixture resets
// before each of its tests so that no angle, point or size carries over. The projection tests
// follow one order: angles and distances go into the view, setTrigFromRadians derives the sines
// and cosines, setFrameConstants takes the surface size, and only then are points projected into
// the scene's depth and screen arrays. The fitting tests instead set the display size, call
// fitToScreen and read back the view it wrote.
struct CameraTest : testing::Test {
    void SetUp() override {
        resetView();
        resetScene();
        resetDisplay();
    }
    // The counts are set before allocateScene because it sizes the tables from them. Points are
    // numbered from 1.
    void onePoint(double x, double y, double z) {
        scene.pointCount = 1;
        scene.elementCount = 0;
        allocateScene();
        scene.pointX[1] = x, scene.pointY[1] = y, scene.pointZ[1] = z;
    }
};

} // namespace

TEST_F(CameraTest, ProjectsThePointOfTheWorkedExample) {
    onePoint(10, 0, 0);
    view.alphaRad = radians(90), view.betaRad = radians(180), view.gammaRad = 0;
    view.shiftX = view.shiftZ = 0;
    // The scale at depth 1000 is 100 * 10 / 1000 = 1, so x = 10 lands ten pixels right of the
    // centre: 320 + 10 = 330.
    view.perspective = 100, view.zoom = 10, view.viewDistance = 1000;
    setTrigFromRadians();
    setFrameConstants(640, 480);
    projectPoint(1);
    EXPECT_DOUBLE_EQ(scene.pointDepth[1], 1000);
    EXPECT_EQ(scene.pointScreenX[1], 330);
    EXPECT_EQ(scene.pointScreenY[1], 240);
}

TEST_F(CameraTest, ADepthOfZeroBecomesMinusOne) {
    // The depth comes out as -350 + 350 = 0, which the projection could not divide by; -1 stands
    // in for it.
    onePoint(0, -350, 0); // y = -D with all angles 0
    setTrigFromRadians();
    setFrameConstants(640, 480);
    projectPoint(1);
    EXPECT_EQ(scene.pointDepth[1], -1);
}

TEST_F(CameraTest, ARangeProjectsAsEachPointAlone) {
    // Points of every size, a depth of 0, screen values beyond the 16-bit range either way,
    // infinities and NaNs, in ranges of every length modulo four.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const double special[][3] = {{0, -350, 0},  {1e6, 0, 0},    {-1e6, 0, 3},      {0, -349.999, 0},
                                 {inf, 0, 0},   {0, nan, 0},    {0, 0, -inf},      {3.3e4, 10, -2},
                                 {-7, -350, 5}, {1e-300, 0, 0}, {0, 1e308, 1e308}, {2, 2, 2}};
    std::mt19937 rng(7);
    const int count = 300;
    scene.pointCount = count;
    allocateScene();
    for (int i = 1; i <= count; ++i) {
        auto coordinate = [&] {
            // Whole numbers from -10000 to 10000 times a power of ten from 0.001 to 1000, so
            // magnitudes reach 1e7.
            return double(int(rng() % 20001) - 10000) * std::pow(10.0, int(rng() % 7) - 3);
        };
        // Every fifth point is a special one. i / 5 runs from 1 to 60, so each of the twelve rows
        // is used five times.
        const double* p = i % 5 == 0 ? special[(i / 5) % std::size(special)] : nullptr;
        scene.pointX[i] = p ? p[0] : coordinate();
        scene.pointY[i] = p ? p[1] : coordinate();
        scene.pointZ[i] = p ? p[2] : coordinate();
    }
    view.alphaRad = 0.3, view.betaRad = -1.2, view.gammaRad = 2.5;
    for (const double angles : {0.0, 1.0}) {
        view.alphaRad *= angles, view.betaRad *= angles, view.gammaRad *= angles;
        setTrigFromRadians();
        setFrameConstants(1920, 1080);
        // Copies are needed because projectPointRange writes to the same scene arrays as
        // projectPoint.
        std::vector<double> depth(count + 1);
        std::vector<int16_t> xs(count + 1), ys(count + 1);
        for (int i = 1; i <= count; ++i) {
            projectPoint(i);
            depth[i] = scene.pointDepth[i], xs[i] = scene.pointScreenX[i],
            ys[i] = scene.pointScreenY[i];
        }
        // Four starts and four ends give lengths from 294 to 300, so every remainder modulo four
        // meets different starting points.
        for (int first = 1; first <= 4; ++first)
            for (int last = count - 3; last <= count; ++last) {
                // Marker values show which entries the range call wrote. Index 0 is filled too,
                // since it is the entry before a range starting at 1.
                for (int i = 0; i <= count; ++i)
                    scene.pointDepth[i] = 0, scene.pointScreenX[i] = scene.pointScreenY[i] = 7;
                projectPointRange(first, last);
                for (int i = first; i <= last; ++i) {
                    // Bytes are compared because a NaN never equals itself, and because == would
                    // let -0 pass for 0.
                    ASSERT_EQ(std::memcmp(&scene.pointDepth[i], &depth[i], sizeof(double)), 0)
                        << "point " << i;
                    ASSERT_EQ(scene.pointScreenX[i], xs[i]) << "point " << i;
                    ASSERT_EQ(scene.pointScreenY[i], ys[i]) << "point " << i;
                }
                EXPECT_EQ(scene.pointScreenX[first - 1], 7); // nothing outside the range
                // A range ending at the last point has no marked entry after it.
                if (last < count) {
                    EXPECT_EQ(scene.pointScreenX[last + 1], 7);
                }
            }
    }
}

TEST_F(CameraTest, AZeroDistanceGivesNoCentreTerm) {
    view.viewDistance = 0;
    setFrameConstants(640, 480);
    EXPECT_EQ(view.screenCentreX, 320);
    EXPECT_EQ(view.screenCentreY, 240);
}

TEST(ClampToShort, TruncatesTowardZeroAndClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding down would give -4 here.
    EXPECT_EQ(clampToShort(-3.7), -3);
    EXPECT_EQ(clampToShort(3.7), 3);
    EXPECT_EQ(clampToShort(40000), 32767);
    EXPECT_EQ(clampToShort(-40000), -32768);
    EXPECT_EQ(clampToShort(inf), 32767);
    EXPECT_EQ(clampToShort(-inf), -32768);
    EXPECT_EQ(clampToShort(std::nan("")), -32768);
}

TEST_F(CameraTest, RotatesAboutXByNinetyDegrees) {
    view.angleAlpha = 90;
    setTrigFromDegrees();
    double x, y, z;
    rotateViewPoint(0, 1, 0, x, y, z);
    EXPECT_EQ(x, 0);
    // The cosine of 90 degrees in doubles is about 6.1e-17 rather than 0, and the tolerance is
    // tight enough to require that residue.
    EXPECT_NEAR(y, 6.1e-17, 1e-18);
    EXPECT_EQ(z, 1);
}

TEST_F(CameraTest, FitsAllPointsAtTheOriginAsAUnitBox) {
    onePoint(0, 0, 0);
    display.fitWidth = 640, display.fitHeight = 480;
    view.zoom = 10;
    fitToScreen();
    // Both extents are 0 and count as 1, so the scale is the smaller of 320 and 240.
    EXPECT_DOUBLE_EQ(view.viewDistance, 100 * 10 / 240.0);
    EXPECT_EQ(view.perspective, 100);
    EXPECT_EQ(view.shadeReference, 300);
}

TEST_F(CameraTest, FitMeasuresFromTheOrigin) {
    scene.pointCount = 2;
    allocateScene();
    // Measured between the points, the extent would be 40 and the scale 320 / 40 = 8; measured
    // from 0 it is 320 / 50 = 6.4.
    scene.pointX[1] = 10, scene.pointX[2] = 50;
    display.fitWidth = 640, display.fitHeight = 480;
    fitToScreen();
    // x extent 50 (minX stays 0), y extent counts as 1: s = min(6.4, 240).
    EXPECT_DOUBLE_EQ(view.viewDistance, 1000 / 6.4);
}

TEST_F(CameraTest, OverflowingExtentFitsAsInfiniteAndIsReported) {
    scene.pointCount = 2;
    allocateScene();
    display.fitWidth = 640, display.fitHeight = 480;
    view.zoom = 10;
    // With both points still at the origin nothing overflows, so the first fit reports success.
    EXPECT_TRUE(fitToScreen());
    // 1e308 - (-1e308) overflows in x, then in y: the scale is 0, held at 0.000001. The fit
    // itself never fails (the display preparation calls it outside any load); only the
    // loader counts the overflow as a fault.
    for (double* coordinate : {scene.pointX.data(), scene.pointY.data()}) {
        coordinate[1] = 1e308, coordinate[2] = -1e308;
        EXPECT_FALSE(fitToScreen());
        EXPECT_EQ(view.viewDistance, 1000 / 0.000001);
    }
}
