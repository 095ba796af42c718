// The statement pass: objects, point blocks, line and plane blocks, "=" dispatch.
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Slots = std::vector<int>;

using Statements = CleanLoad;

// Carries no object lines of its own, so a test can place it inside an object or leave it bare.
// The corners run from 0 to 1 in x and y, which puts the centre at 0.5.
const std::string square =
    qzl({"BEGINPLOT", "A,0,0,0", "B,1,0,0", "C,1,1,0", "D,0,1,0", "ENDPLOT"});

TEST_F(Statements, CubeObject) {
    loadText(qzl({"BEGINOBJECT,Cube",
                  "BEGINPLOT",
                  "A,-1,-1,-1",
                  "B,1,-1,-1",
                  "C,1,1,-1",
                  "D,-1,1,-1",
                  "E,-1,-1,1",
                  "F,1,-1,1",
                  "G,1,1,1",
                  "H,-1,1,1",
                  "ENDPLOT",
                  "BEGINPLANE",
                  "bottom,200,0,0,4,1,2,3,4",
                  "top,0,200,0,4,5,6,7,8",
                  "front,0,0,200,4,1,2,6,5",
                  "back,200,200,0,4,4,3,7,8",
                  "left,0,200,200,4,1,4,8,5",
                  "right,200,0,200,4,2,3,7,6",
                  "ENDPLANE",
                  "ENDOBJECT"}));
    EXPECT_EQ(scene.pointCount, 8);
    EXPECT_EQ(scene.elementCount, 6);
    EXPECT_EQ(scene.planeCount, 6);
    EXPECT_EQ(scene.pointNames[7], "G");
    EXPECT_EQ(scene.elementNames[1], "Cube/bottom");
    EXPECT_EQ(scene.elementNames[6], "Cube/right");
    // "front" lists four points, and the fifth slot is the first one repeated to close the
    // outline.
    EXPECT_EQ(slotsOf(3), (Slots{1, 2, 6, 5, 1}));
    EXPECT_TRUE(scene.elementIsPlane[3]);
    EXPECT_EQ(scene.elementColor[4], (Rgb{200, 200, 0}));
}

TEST_F(Statements, PointReferencesAreLocalToTheirObject) {
    parseText(qzl({"BEGINOBJECT,One"}) + square +
              qzl({"BEGINLINE", "l,2,1,2", "ENDLINE", "ENDOBJECT", "BEGINOBJECT,Two"}) + square +
              qzl({"BEGINLINE", "l,2,1,4", "ENDLINE", "ENDOBJECT"}));
    EXPECT_EQ(scene.pointCount, 8);
    // The second object's points follow the four of the first, so its references 1 and 4 are
    // shifted by 4 to slots 5 and 8.
    EXPECT_EQ(slotsOf(2), (Slots{5, 8}));
    EXPECT_EQ(scene.elementNames[2], "Two/l");
}

TEST_F(Statements, PointLinesOfEveryType) {
    parseText(qzl({"BEGINPLOT", "P1,10,20,30", "P2,10,20,30,2.5", "ENDPLOT", "BEGINPLOT,SPHERE",
                   "S,90,0,10", "T,0,90,10", "U,0,0,10,3", "ENDPLOT", "BEGINPLOT,ASTRO",
                   "N,12,0,100", "M,6.5,0,100,1", "ENDPLOT", "ENDOBJECT"}));
    ASSERT_EQ(scene.pointCount, 7);
    // A point line without a fifth field gets radius 0, and P2 shows the field in use.
    EXPECT_EQ(scene.pointRadius[1], 0);
    EXPECT_EQ(scene.pointRadius[2], 2.5);
    EXPECT_EQ(pointAt(2).z, 30);
    // Sphere lines give two angles in degrees and a distance: 90,0,10 lies on the y axis, 0,90,10
    // on the z axis and 0,0,10 on the x axis.
    const struct {
        int k;
        double x, y, z, radius;
    } expected[] = {
        {3, 0, 10, 0, 0},
        {4, 0, 0, 10, 0},
        {5, 10, 0, 0, 3},
        // Right ascension 12 h is 180 degrees; the distance becomes sqrt(100) / 10.
        {6, -1, 0, 0, 0},
        // 6 h 50 min packs as 102.30, used as 102.3 degrees.
        {7, std::cos(102.3 * M_PI / 180), std::sin(102.3 * M_PI / 180), 0, 1},
    };
    for (const auto& e : expected) {
        // Sine and cosine leave tiny remainders where 0 is expected, so coordinates get a
        // tolerance; the radius is copied from the text and must match exactly.
        EXPECT_NEAR(pointAt(e.k).x, e.x, 1e-12) << e.k;
        EXPECT_NEAR(pointAt(e.k).y, e.y, 1e-12) << e.k;
        EXPECT_NEAR(pointAt(e.k).z, e.z, 1e-12) << e.k;
        EXPECT_EQ(scene.pointRadius[e.k], e.radius) << e.k;
    }
    EXPECT_EQ(scene.pointNames[6], "N");
}

TEST_F(Statements, ElementPointLists) {
    // ENDOBJECT is needed here although no BEGINOBJECT was given. References are checked against
    // the counted points, and an object that is not closed counts none, so reference 2 would turn
    // into 1 as in the last test of this group.
    parseText(square + qzl({"BEGINPLANE", "F,255,0,0,3,1,2,3", "G,255,0,0,4,1,2,3,1",
                            "H,300,-1,256,2,1,2", "ENDPLANE", "BEGINLINE", "L,3,1,2", "M,2,1,2,3",
                            "N,2,1,9", "ENDLINE", "ENDOBJECT"}));
    EXPECT_EQ(slotsOf(1), (Slots{1, 2, 3, 1})); // closed by the pass
    // G already ends on its first point, so no second closing point is added.
    EXPECT_EQ(slotsOf(2), (Slots{1, 2, 3, 1}));
    // Colour parts keep only their low 8 bits: 300 becomes 44, -1 becomes 255 and 256 becomes 0.
    EXPECT_EQ(scene.elementColor[3], (Rgb{44, 255, 0}));
    EXPECT_EQ(slotsOf(4), (Slots{1, 2, 2})); // the last reference repeats
    EXPECT_EQ(slotsOf(5), (Slots{1, 2}));    // further fields ignored
    EXPECT_EQ(slotsOf(6), (Slots{1, 1}));    // a reference above pointCount becomes 1
    EXPECT_FALSE(scene.elementIsPlane[4]);
    // Line elements have no colour fields and come out black.
    EXPECT_EQ(scene.elementColor[4], (Rgb{0, 0, 0}));
    EXPECT_EQ(scene.planeCount, 3);
}

// Empty lines are left out when the header's count is filled in, but the block reader takes them
// as element lines. The count is 3 for a, b and c, so the reader consumes a, b and the empty line.
// The third element gets no name and no points, and "c,2,3,4" is left over as a statement that
// does nothing.
TEST_F(Statements, EmptyLineInsideABlockMisalignsIt) {
    parseText(qzl({"BEGINOBJECT,Obj"}) + square +
              qzl({"BEGINLINE", "a,2,1,2", "b,2,2,3", "", "c,2,3,4", "ENDLINE", "ENDOBJECT"}));
    EXPECT_EQ(scene.elementCount, 3);
    EXPECT_EQ(scene.elementNames[3], "Obj/");
    EXPECT_EQ(scene.elementPointCount[3], 0);
}

TEST_F(Statements, CountsAtMaxElementPoints) {
    // maxElementPoints stays 38: a line of 38 is cut to two points; a plane of 38 stays.
    std::string refs38, refs37;
    // Runs from 1 to 37 and then back to 1: 38 references that already form a closed outline.
    for (int k = 1; k <= 38; ++k)
        refs38 += "," + std::to_string(k == 38 ? 1 : k);
    // Despite the name this also holds 38 references, 1 to 38. The last differs from the first, so
    // a plane made from it is still open.
    for (int k = 1; k <= 38; ++k)
        refs37 += "," + std::to_string(k);
    std::string points = "BEGINPLOT\r\n";
    for (int k = 1; k <= 38; ++k)
        points += "p,0,0," + std::to_string(k) + "\r\n";
    parseText(points +
              qzl({"ENDPLOT", "BEGINLINE", "L,38" + refs37, "ENDLINE", "BEGINPLANE",
                   "F,1,2,3,38" + refs38, "G,1,2,3,38" + refs37, "ENDPLANE", "ENDOBJECT"}));
    // Growing the table for the closing point does not raise this value, so element 3 ends up with
    // one point more than maxElementPoints. Code that sizes by it must allow for that.
    EXPECT_EQ(scene.maxElementPoints, 38);
    EXPECT_EQ(slotsOf(1), (Slots{1, 2}));
    EXPECT_EQ(scene.elementPointCount[2], 38);
    // An open plane of 38 needs a 39th slot for its closing point: the table grows.
    EXPECT_EQ(scene.elementPointCount[3], 39);
    // The closing point goes behind the last reference and does not overwrite it: slot 38 still
    // holds 38.
    EXPECT_EQ(elementPoint(3, 39), 1);
    EXPECT_EQ(elementPoint(3, 38), 38);
}

TEST_F(Statements, KeywordsAndIgnoredLines) {
    // Keywords after "=" match in either case, while block keywords such as "beginline" must be in
    // capitals, so that block makes no element. A blank before the comma spoils the keyword, so
    // the last MOVE does nothing; had it run, B would end at 9 instead of 4.
    parseText(square + qzl({"=move,1,0,0", "=sCale,2,2,2", "=SC\xE4LE,5,5,5", "=FOO,1,2,3", "XYZ",
                            "beginline", "l,2,1,2", "endline", "=MOVE ,5,5,5", "ENDOBJECT"}));
    EXPECT_EQ(pointAt(2).x, 4); // moved by 1, then scaled by 2
    EXPECT_EQ(scene.elementCount, 0);
    // Bytes above 127 follow code page 1252: E4 becomes C4 and FF becomes 9F, but F7 is the
    // division sign and has no capital.
    EXPECT_EQ(upperKeyword("alpha rotate/p \xE4\xFF\xF7"), "ALPHA ROTATE/P \xC4\x9F\xF7");
}

TEST_F(Statements, CenterWithoutCommaAndNumbersThatCarryOver) {
    parseText(square + qzl({"=CENTER", "BEGINLINE", "l,2,1,3", "ENDLINE", "=DRAG/P,0,0,1,10,20,30",
                            "=DRAG/P,0,0,1", "ENDOBJECT"}));
    // The square spans 0 to 1, so centring moves point A from 0 to -0.5.
    EXPECT_EQ(pointAt(1).x, -0.5);
    EXPECT_EQ(pointAt(1).y, -0.5);
    // The second DRAG/P has three numbers; its colour is that of the first.
    EXPECT_EQ(scene.elementColor[scene.elementCount], (Rgb{10, 20, 30}));
    // Fields missing from a statement leave the old numbers in place, so the sixth number is still
    // the 30 of the first DRAG/P.
    EXPECT_EQ(reader.statementNumbers[5], 30);
}

TEST_F(Statements, LastLineWithoutLineEndIsNotReadUnlessItEndsTheObject) {
    parseText(qzl({"BEGINOBJECT,A"}) + square + "=MOVE,1,1,1");
    // The MOVE at the end has no CR LF and is not carried out, so A stays at 0.
    EXPECT_EQ(pointAt(1).x, 0);
    EXPECT_EQ(scene.pointCount, 4);
    parseText(qzl({"BEGINOBJECT,A"}) + square + "ENDOBJECT");
    // ENDOBJECT does work without a line end: the base moves past the object's 4 points and the
    // count starts again at 0 for the next object.
    EXPECT_EQ(reader.objectPointBase, 4);
    EXPECT_EQ(reader.objectPointCount, 0);
}

// BEGINOBJECT has 11 letters and the twelfth byte is skipped whatever it is, so a comma and a
// blank work alike. Further blanks belong to the name, and a bare keyword gives an empty one.
TEST_F(Statements, ObjectNameFromTheThirteenthByte) {
    for (const auto& [line, name] :
         {std::pair{"BEGINOBJECT,House", "House"}, std::pair{"BEGINOBJECT House 2", "House 2"},
          std::pair{"BEGINOBJECT", ""}}) {
        parseText(qzl({line}));
        EXPECT_EQ(reader.objectName, name);
    }
}

TEST_F(Statements, UnclosedObjectKeepsItsPointsAndTheTablesGrow) {
    // The counting pass reserves nothing for an object without ENDOBJECT.
    parseText(qzl({"BEGINOBJECT,Open"}) + square + qzl({"BEGINLINE", "l,2,1,2", "ENDLINE"}));
    // Nothing was reserved for these four points, so storing them depends on the tables growing
    // during the statement pass.
    EXPECT_EQ(scene.pointCount, 4);
    EXPECT_EQ(scene.elementCount, 1);
    EXPECT_EQ(pointAt(3).x, 1);
    EXPECT_EQ(slotsOf(1), (Slots{1, 1})); // the guard compares with the counted 0
}

} // namespace
