// The view: rotation, projection, clamping, fitting.
#include "records/camera.h"

#include "records/display.h"
#include "records/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the view code against numbers worked out by hand. The view, scene and display are globals
// shared by the tests, so the fixture resets them before each one. Tests that project a point set
// the trig values and the frame constants first.
struct CameraTest : testing::Test {
    void SetUp() override {
        resetView();
        resetScene();
        resetDisplay();
    }
    // The counts are set before allocateScene, which takes no arguments. Points are numbered from
    // 1.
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
    view.perspective = 100, view.zoom = 10, view.viewDistance = 1000;
    setTrigFromRadians();
    setFrameConstants(640, 480);
    projectPoint(1);
    EXPECT_DOUBLE_EQ(scene.pointDepth[1], 1000);
    // The scale is 100 * 10 / 1000 = 1 pixel per unit, so x = 10 lands 10 pixels right of the
    // centre, 320.
    EXPECT_EQ(scene.pointScreenX[1], 330);
    EXPECT_EQ(scene.pointScreenY[1], 240);
}

TEST_F(CameraTest, ADepthOfZeroBecomesMinusOne) {
    onePoint(0, -350, 0); // y = -D with all angles 0
    setTrigFromRadians();
    setFrameConstants(640, 480);
    projectPoint(1);
    EXPECT_EQ(scene.pointDepth[1], -1);
}

TEST_F(CameraTest, AZeroDistanceGivesNoCentreTerm) {
    view.viewDistance = 0;
    setFrameConstants(640, 480);
    EXPECT_EQ(view.screenCentreX, 320);
    EXPECT_EQ(view.screenCentreY, 240);
}

TEST(ClampToShort, TruncatesTowardZeroAndClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(clampToShort(-3.7), -3);
    EXPECT_EQ(clampToShort(3.7), 3);
    EXPECT_EQ(clampToShort(40000), 32767);
    EXPECT_EQ(clampToShort(-40000), -32768);
    EXPECT_EQ(clampToShort(inf), 32767);
    EXPECT_EQ(clampToShort(-inf), -32768);
    // NaN fails every ordered comparison, so its result is pinned separately, to the lower bound.
    EXPECT_EQ(clampToShort(std::nan("")), -32768);
}

TEST_F(CameraTest, RotatesAboutXByNinetyDegrees) {
    view.angleAlpha = 90;
    setTrigFromDegrees();
    double x, y, z;
    rotateViewPoint(0, 1, 0, x, y, z);
    EXPECT_EQ(x, 0);
    // The cosine of 90 degrees in doubles is about 6.1e-17, not 0, while the sine rounds to
    // exactly 1.
    EXPECT_NEAR(y, 6.1e-17, 1e-18);
    EXPECT_EQ(z, 1);
}

TEST_F(CameraTest, FitsAllPointsAtTheOriginAsAUnitBox) {
    onePoint(0, 0, 0);
    display.fitWidth = 640, display.fitHeight = 480;
    view.zoom = 10;
    fitToScreen();
    // Both extents count as 1, so the scale is min(320, 240) = 240, from half the screen's sides.
    EXPECT_DOUBLE_EQ(view.viewDistance, 100 * 10 / 240.0);
    EXPECT_EQ(view.perspective, 100);
    EXPECT_EQ(view.shadeReference, 300);
}

// The extent is 50, not the 40 between the points; half the width gives 320 / 50 = 6.4.
TEST_F(CameraTest, FitMeasuresFromTheOrigin) {
    scene.pointCount = 2;
    allocateScene();
    scene.pointX[1] = 10, scene.pointX[2] = 50;
    display.fitWidth = 640, display.fitHeight = 480;
    fitToScreen();
    // x extent 50 (minX stays 0), y extent counts as 1: s = min(6.4, 240).
    EXPECT_DOUBLE_EQ(view.viewDistance, 1000 / 6.4);
}
