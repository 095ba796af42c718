// MOVE, SCALE, CENTER, DRAG and DRAG/P, and copy blocks.
#include "scene/loadfault.h"
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Slots = std::vector<int>;

using Transform = CleanLoad;

// Each test parses a small scene text through parseText and checks the shared scene's point and
// element tables, whose slots count from 1. The one point of `earlier` takes slot 1, so the
// corners A to D of the square that follows land in slots 2 to 5 and its outline is element 1. The
// statement under test stands inside the square's object, after its plane. Because the scene is
// shared, a test that parses again first calls resetLoaderState.
const std::string earlier =
    qzl({"BEGINOBJECT,First", "BEGINPLOT", "z,5,5,5", "ENDPLOT", "ENDOBJECT"});

// A unit square (0,0) (2,0) (2,2) (0,2) with one closed outline, then STATEMENT.
std::string square(const std::string& statement) {
    return qzl({"BEGINOBJECT,Sq", "BEGINPLOT", "A,0,0,0", "B,2,0,0", "C,2,2,0", "D,0,2,0",
                "ENDPLOT", "BEGINPLANE", "rim,1,2,3,5,1,2,3,4,1", "ENDPLANE", statement,
                "ENDOBJECT"});
}

TEST_F(Transform, MoveScaleAndCenterActOnTheCurrentObjectOnly) {
    struct Case {
        const char* statement;
        Point3 b; // where point B (2, 0, 0) ends
    };
    // B is slot 3. CENTER subtracts the middle of the square, (1,1,0), so (2,0,0) ends at
    // (1,-1,0).
    const Case cases[] = {{"=MOVE,10,0,0", {12, 0, 0}},
                          {"=SCALE,2,2,2", {4, 0, 0}},
                          {"=SCALE,1,1,-1", {2, 0, -0.0}},
                          {"=CENTER", {1, -1, 0}}};
    for (const Case& c : cases) {
        resetLoaderState();
        parseText(earlier + square(c.statement));
        EXPECT_EQ(pointAt(3).x, c.b.x) << c.statement;
        EXPECT_EQ(pointAt(3).y, c.b.y) << c.statement;
        EXPECT_EQ(pointAt(3).z, c.b.z) << c.statement;
        EXPECT_EQ(pointAt(1).x, 5) << c.statement; // the earlier object stays
    }
}

TEST_F(Transform, DragJoinsPointsToTheirCopiesByLines) {
    parseText(earlier + square("=DRAG,0,0,10"));
    EXPECT_EQ(scene.pointCount, 1 + 8);
    // The outline, its copy and four joining lines, one for each corner.
    ASSERT_EQ(scene.elementCount, 6);
    EXPECT_EQ(pointAt(6).z, 10);
    EXPECT_EQ(scene.pointNames[6], ".A");
    // The outline runs through slots 2,3,4,5,2; each copied point lies four slots further on.
    EXPECT_EQ(slotsOf(2), (Slots{6, 7, 8, 9, 6}));
    EXPECT_TRUE(scene.elementIsPlane[2]);
    EXPECT_EQ(scene.elementColor[2], (Rgb{1, 2, 3}));
    EXPECT_EQ(scene.elementNames[2], "Sq/rim");
    EXPECT_EQ(slotsOf(3), (Slots{2, 6}));
    EXPECT_EQ(slotsOf(6), (Slots{5, 9}));
    EXPECT_FALSE(scene.elementIsPlane[3]);
    EXPECT_EQ(scene.planeCount, 1); // the copied outline is not counted again
}

TEST_F(Transform, DragPlaneFormSweepsEverySegment) {
    parseText(earlier + square("=DRAG/P,0,0,10,0,0,255"));
    ASSERT_EQ(scene.elementCount, 6);
    // The segment A-B becomes a closed face: A, A's copy, B's copy, B and A again. The outline's
    // closing segment D-A gives the fourth face, element 6.
    EXPECT_EQ(slotsOf(3), (Slots{2, 6, 7, 3, 2}));
    EXPECT_EQ(slotsOf(6), (Slots{5, 9, 6, 2, 5}));
    EXPECT_EQ(scene.elementColor[6], (Rgb{0, 0, 255}));
    EXPECT_TRUE(scene.elementNames[6].empty());
    EXPECT_EQ(scene.planeCount, 1 + 4);
    // A longer keyword is the line form.
    resetLoaderState();
    parseText(earlier + square("=DRAG/PX,0,0,10,0,0,255"));
    EXPECT_EQ(slotsOf(3), (Slots{2, 6}));
}

TEST_F(Transform, DragPlaneFormOfSeveralElementsGrowsTheTable) {
    // Counted as 2m + L = 8 elements; it makes 2m + 3 + 3 = 10.
    parseText(qzl({"BEGINPLOT", "a,0,0,0", "b,1,0,0", "c,1,1,0", "d,0,1,0", "ENDPLOT", "BEGINLINE",
                   "l,4,1,2,3,4", "m,4,4,3,2,1", "ENDLINE", "=DRAG/P,0,0,1,1,1,1", "ENDOBJECT"}));
    // Two lines and their copies are elements 1 to 4. Each open line of four points has three
    // segments, so the faces of `l` are 5 to 7 and those of `m` 8 to 10.
    EXPECT_EQ(scene.elementCount, 10);
    EXPECT_EQ(slotsOf(10), (Slots{2, 6, 5, 1, 2}));
}

TEST_F(Transform, FaultsOfTheArithmetic) {
    for (const char* statement : {"=SCALE,1e300,1e300,1", "=MOVE,1.7e308,0,0"}) {
        resetLoaderState();
        // One application still fits a double: 2 * 1e300, or 2 + 1.7e308. The second passes the
        // limit of about 1.8e308, which is why the statement is given twice.
        EXPECT_THROW(parseText(square(std::string(statement) + "\r\n" + statement)), LoadFault)
            << statement;
    }
    resetLoaderState();
    // An object without points has no middle to move.
    EXPECT_THROW(parseText(qzl({"BEGINOBJECT,E", "=CENTER", "ENDOBJECT"})), LoadFault);
}

TEST_F(Transform, CopyBlockOnASecondObject) {
    std::string first = "BEGINOBJECT,One\r\nBEGINPLOT\r\n";
    for (int k = 1; k <= 10; ++k)
        first += "o" + std::to_string(k) + ",0,0,0\r\n";
    parseText(first +
              qzl({"ENDPLOT", "ENDOBJECT", "BEGINOBJECT,Two", "BEGINPLOT", "a,1,0,0", "b,2,0,0",
                   "c,3,0,0", "d,4,0,0", "e,5,0,0", "ENDPLOT", "BEGINLINE", "l,2,2,5", "ENDLINE",
                   "BEGINCOPY,1", "C,0,10,0", "ENDCOPY", "ENDOBJECT"}));
    // Ten points, then a to e in 11 to 15 and their copies in 16 to 20.
    EXPECT_EQ(scene.pointCount, 20);
    EXPECT_EQ(scene.pointNames[16], ".C");
    for (int k = 17; k <= 20; ++k)
        EXPECT_EQ(scene.pointNames[k], "..C") << k;
    EXPECT_EQ(scene.pointNames[11], "a");
    EXPECT_EQ(pointAt(17).x, 2);
    EXPECT_EQ(pointAt(17).y, 10);
    // The line's points 2 and 5 count within the object, so they are slots 12 and 15, and the copy
    // adds 5 to each.
    EXPECT_EQ(slotsOf(2), (Slots{17, 20}));
    EXPECT_EQ(scene.elementNames[2], "Two/..C");
    EXPECT_FALSE(scene.elementIsPlane[2]);
}

TEST_F(Transform, NegativeCopyCountAddsNothingAndReadsTheClosingLine) {
    // Here the square comes first, so slot 2 is B. Only the second MOVE acts, taking (2,0,0) to
    // (2,1,0).
    parseText(square("BEGINCOPY,-2\r\n=MOVE,1,0,0\r\n=MOVE,0,1,0"));
    EXPECT_EQ(scene.pointCount, 4);
    EXPECT_EQ(scene.elementCount, 1);
    EXPECT_EQ(pointAt(2).x, 2); // the first MOVE was read as the closing line
    EXPECT_EQ(pointAt(2).y, 1);
}

} // namespace
