// The built-in object and the scene tables it is built into.
#include "geometry/builtin.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"

#include <gtest/gtest.h>

// Tables are one entry longer than the counts because points and elements are numbered from 1. The
// 5 slots asked for become at least 38, and the stride is 38 + 1 = 39 as slot 0 is stored too. The
// point names also get 11 entries, not 4, so here the element count sets their size.
TEST(AllocateScene, RaisesSlotsAndStartsEverythingEmpty) {
    resetScene();
    scene.pointCount = 3, scene.elementCount = 10, scene.maxElementPoints = 5;
    allocateScene();
    EXPECT_EQ(scene.maxElementPoints, 38);
    EXPECT_EQ(scene.slotStride, 39);
    EXPECT_EQ(scene.pointNames.size(), 11u);
    EXPECT_EQ(scene.elementNames.size(), 11u);
    EXPECT_EQ(storedPoints(), 4);
    EXPECT_EQ(storedElements(), 11);
    for (int e = 0; e <= 10; ++e) {
        EXPECT_EQ(scene.elementPointCount[e], 0);
        EXPECT_EQ(scene.elementColor[e], Rgb{});
        EXPECT_FALSE(scene.elementIsPlane[e]);
        for (int k = 0; k <= 38; ++k)
            EXPECT_EQ(elementPoint(e, k), 0);
    }
    EXPECT_EQ(scene.pointX[3], 0);
}

// Widening must carry stored points over to the new stride, hence the value in the last slot of
// the last element. Slot 73 needs a stride of at least 74, while maxElementPoints stays at 38.
TEST(EnsureSlots, WidensEveryElementAndKeepsItsPoints) {
    resetScene();
    scene.elementCount = 2;
    allocateScene();
    elementPoint(2, 38) = 7;
    ensureSlots(73);
    EXPECT_GE(scene.slotStride, 74);
    EXPECT_EQ(scene.maxElementPoints, 38);
    EXPECT_EQ(elementPoint(2, 38), 7);
    EXPECT_EQ(elementPoint(2, 73), 0);
}

TEST(BuiltinObject, ReplacesAnIncompleteSceneWithTheFrame) {
    resetScene();
    resetView();
    // The view distance checked at the end depends on the display size: 640 / 130 * 0.5 is about
    // 2.46, and 1000 divided by that gives 406.25.
    resetDisplay();
    scene.pointCount = 4; // points but no elements
    allocateScene();
    buildDefaultObject();
    ASSERT_EQ(scene.pointCount, 53);
    ASSERT_EQ(scene.elementCount, 22);
    EXPECT_EQ(scene.planeCount, 0);
    EXPECT_EQ(scene.pointX[1], -65);
    EXPECT_EQ(scene.pointZ[53], 7);
    for (int e = 1; e <= 22; ++e) {
        // Elements 5 to 12 have two points, 18 has four, 21 has three and the rest have five.
        const int expected = e >= 5 && e <= 12 ? 2 : e == 18 ? 4 : e == 21 ? 3 : 5;
        EXPECT_EQ(scene.elementPointCount[e], expected) << e;
        EXPECT_FALSE(scene.elementIsPlane[e]);
        EXPECT_EQ(scene.elementNames[e], e <= 12 ? "Rahmen" : e <= 18 ? "3" : e == 19 ? "-" : "D");
    }
    for (int i = 1; i <= 53; ++i)
        EXPECT_EQ(scene.pointNames[i], "");
    EXPECT_EQ(elementPoint(18, 4), 17);
    // Fitted to the 640x480 surface: the x extent 130 decides.
    EXPECT_DOUBLE_EQ(view.viewDistance, 1000 / (640 / 130.0 * 0.5));
}

// One point and one element are enough for the scene to count as complete.
TEST(BuiltinObject, LeavesASceneWithPointsAndElementsAlone) {
    resetScene();
    scene.pointCount = 1, scene.elementCount = 1;
    allocateScene();
    scene.pointX[1] = 5;
    buildDefaultObject();
    EXPECT_EQ(scene.pointCount, 1);
    EXPECT_EQ(scene.pointX[1], 5);
}
