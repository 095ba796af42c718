// Rotation statements: line sweeps with meridians, plane sweeps, TURN.
#include "scene/loadfault.h"
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Slots = std::vector<int>;

using Rotation = CleanLoad;

// Two points on the x axis and one element over them; STATEMENT rotates the object.
std::string pair(const std::string& element, const std::string& statement) {
    return qzl({"BEGINOBJECT,Obj", "BEGINPLOT", "A,1,0,0", "B,2,0,0", "ENDPLOT", element, statement,
                "ENDOBJECT"});
}

TEST_F(Rotation, FullLineSweepAppendsRingsAndMeridians) {
    parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "=BETA ROTATE,0,360,90"));
    ASSERT_EQ(scene.pointCount, 10);
    ASSERT_EQ(scene.elementCount, 1 + 4 + 2);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(slotsOf(1 + j), (Slots{1 + 2 * j, 2 + 2 * j})) << j;
        EXPECT_EQ(scene.elementNames[1 + j], "Obj/A");
        EXPECT_FALSE(scene.elementIsPlane[1 + j]);
    }
    EXPECT_EQ(slotsOf(6), (Slots{1, 3, 5, 7, 9}));
    EXPECT_EQ(slotsOf(7), (Slots{2, 4, 6, 8, 10}));
    EXPECT_EQ(scene.elementNames[6], "Obj/.A");
    EXPECT_EQ(scene.pointNames[9], ".A");
    // About y by 90 degrees: x goes to z.
    EXPECT_NEAR(pointAt(3).x, 0, 1e-15);
    EXPECT_NEAR(pointAt(3).z, 1, 1e-15);
    EXPECT_NEAR(pointAt(6).x, -2, 1e-15);
    // The view angles are only borrowed.
    EXPECT_EQ(view.angleBeta, 0);
}

TEST_F(Rotation, OpenLineSweepGivesTheLastRingTheSourceAttributes) {
    view.angleAlpha = 12;
    parseText(pair("BEGINPLANE\r\nF,9,8,7,2,1,2\r\nENDPLANE", "=BETA ROTATE,0,180,90"));
    ASSERT_EQ(scene.elementCount, 1 + 2 + 2);
    EXPECT_EQ(slotsOf(2), (Slots{3, 4, 3}));
    EXPECT_FALSE(scene.elementIsPlane[2]);
    EXPECT_EQ(scene.elementColor[2], (Rgb{0, 0, 0}));
    EXPECT_TRUE(scene.elementIsPlane[3]);
    EXPECT_EQ(scene.elementColor[3], (Rgb{9, 8, 7}));
    EXPECT_EQ(slotsOf(4), (Slots{1, 3, 5}));
    EXPECT_EQ(view.angleAlpha, 12);
}

TEST_F(Rotation, MeridianLongerThanTheReservedSlots) {
    parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "=GAMMA ROTATE,0,360,5"));
    const int meridian = scene.elementCount;
    ASSERT_EQ(scene.elementPointCount[meridian], 73);
    EXPECT_EQ(elementPoint(meridian, 73), 2 + 72 * 2);
    EXPECT_EQ(scene.maxElementPoints, 38);
}

TEST_F(Rotation, MeridianSlotsTruncateTheStepsBeforeAddingOne) {
    // Summing 0.1 ten times falls just short of whole steps: 0.7999999999999999 / 0.1 is
    // 7.999999999999999, whose slot is 7 + 1 = 8 (adding 1 first would round it up to 9).
    parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "=GAMMA ROTATE,0,1,0.1"));
    ASSERT_EQ(scene.elementCount, 1 + 10 + 2);
    EXPECT_EQ(slotsOf(12), (Slots{1, 3, 5, 7, 9, 12, 14, 17, 18, 20, 0}));
}

TEST_F(Rotation, FullPlaneSweepReplacesTheObjectsElements) {
    parseText(
        qzl({"BEGINOBJECT,V", "BEGINPLOT", "a,1,0,0", "b,1,0,1", "c,2,0,2", "ENDPLOT", "BEGINLINE",
             "L,3,1,2,3", "ENDLINE", "=GAMMA ROTATE/P,0,360,120,255,0,300", "ENDOBJECT"}));
    EXPECT_EQ(scene.pointCount, 12);
    ASSERT_EQ(scene.elementCount, 6);
    EXPECT_EQ(scene.planeCount, 6);
    EXPECT_EQ(slotsOf(1), (Slots{1, 2, 5, 4, 1}));
    EXPECT_EQ(slotsOf(6), (Slots{8, 9, 12, 11, 8}));
    for (int e = 1; e <= 6; ++e) {
        EXPECT_TRUE(scene.elementIsPlane[e]);
        EXPECT_EQ(scene.elementColor[e], (Rgb{255, 0, 44}));
    }
    // The deleted line's top place is cleared; names do not move with the elements.
    EXPECT_EQ(scene.elementPointCount[7], 0);
    EXPECT_EQ(scene.elementNames[1], "V/L");
}

TEST_F(Rotation, OpenPlaneSweepClosesItsEnd) {
    parseText(
        qzl({"BEGINOBJECT,V", "BEGINPLOT", "a,1,0,0", "b,1,0,1", "c,2,0,2", "ENDPLOT", "BEGINLINE",
             "L,3,1,2,3", "ENDLINE", "=GAMMA ROTATE/P,0,240,120,255,0,0", "ENDOBJECT"}));
    EXPECT_EQ(scene.pointCount, 9);
    ASSERT_EQ(scene.elementCount, 1 + 4 + 1);
    EXPECT_EQ(scene.planeCount, 5);
    EXPECT_EQ(slotsOf(1), (Slots{1, 2, 3}));
    EXPECT_EQ(slotsOf(6), (Slots{7, 8, 9}));
    EXPECT_FALSE(scene.elementIsPlane[6]);
    EXPECT_EQ(scene.elementNames[6], "V/a");
}

TEST_F(Rotation, SecondObjectSweepsItsOwnPoints) {
    parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "") +
              pair("BEGINLINE\r\nM,2,1,2\r\nENDLINE", "=ALPHA ROTATE,0,90,90"));
    // Object 2: points 3, 4 and their ring 5, 6; elements 2 (own), 3 (copy), 4, 5 (meridians).
    EXPECT_EQ(scene.pointCount, 6);
    EXPECT_EQ(slotsOf(3), (Slots{5, 6}));
    EXPECT_EQ(slotsOf(4), (Slots{3, 5}));
    EXPECT_EQ(slotsOf(5), (Slots{4, 6}));
}

TEST_F(Rotation, TurnRotatesInPlace) {
    parseText(qzl({"BEGINPLOT", "p,0,1,0", "q,1,0,0", "ENDPLOT", "=TURN,90,0,0", "ENDOBJECT"}));
    EXPECT_NEAR(pointAt(1).y, 0, 1e-15);
    EXPECT_NEAR(pointAt(1).z, 1, 1e-15);
    parseText(qzl({"BEGINPLOT", "q,1,0,0", "ENDPLOT", "=TURN,0,0,90", "ENDOBJECT"}));
    EXPECT_NEAR(pointAt(1).x, 0, 1e-15);
    EXPECT_NEAR(pointAt(1).y, 1, 1e-15);
    EXPECT_EQ(scene.pointCount, 1);
}

TEST_F(Rotation, StepsThatNeverReachTheEnd) {
    // No ring: the meridians of one slot or less are left for the clean-up.
    parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "=ALPHA ROTATE,0,10,20"));
    EXPECT_EQ(scene.pointCount, 2);
    EXPECT_EQ(scene.elementCount, 3);
    EXPECT_EQ(slotsOf(2), (Slots{1}));
    // A span of -0.5 steps: TRUNC(-0.5) + 1 is one slot, left empty.
    resetLoaderState();
    parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "=ALPHA ROTATE,0,-10,20"));
    EXPECT_EQ(slotsOf(2), (Slots{0}));
    resetLoaderState();
    loadText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", "=ALPHA ROTATE,0,10,20"));
    EXPECT_EQ(scene.elementCount, 1);

    // Uncounted forms reach the sweep: a step of 0, or a step too small to move the angle.
    for (const char* statement :
         {"=alpha rotate,0,90,0", "=alpha rotate,1e20,2e20,1", "=ALPHA ROTATE/PX,0,1e7,1"}) {
        resetLoaderState();
        EXPECT_THROW(parseText(pair("BEGINLINE\r\nL,2,1,2\r\nENDLINE", statement)), LoadFault)
            << statement;
    }
    // An empty object is left alone, whatever the step count.
    resetLoaderState();
    parseText(qzl({"BEGINOBJECT,E", "=alpha rotate,1e20,2e20,1", "ENDOBJECT"}));
    EXPECT_EQ(scene.elementCount, 0);
}

} // namespace
