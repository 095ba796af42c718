// The counting pass: the table sizes it reserves, and what the statement pass then builds.
#include "scene/loadfault.h"
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An object of N points on the x axis and the element lines given.
std::string object(int n, std::initializer_list<std::string_view> elements,
                   std::initializer_list<std::string_view> statements = {}) {
    // The statements come after ENDLINE but before ENDOBJECT, so a copy, rotation or drag applies
    // to all points and elements of the object.
    std::string text = "BEGINOBJECT,Obj\r\nBEGINPLOT\r\n";
    for (int k = 1; k <= n; ++k)
        text += "p" + std::to_string(k) + "," + std::to_string(k) + ",0,0\r\n";
    text += "ENDPLOT\r\nBEGINLINE\r\n";
    for (std::string_view e : elements)
        text += std::string(e) + "\r\n";
    text += "ENDLINE\r\n";
    for (std::string_view s : statements)
        text += std::string(s) + "\r\n";
    return text + "ENDOBJECT\r\n";
}

// What the counting pass leaves for one text: the totals and the longest element line.
struct Figures {
    const char* what;
    std::string text;
    int points, elements, maxSlots;
};

void expectFigures(std::initializer_list<Figures> cases) {
    for (const Figures& c : cases) {
        resetLoaderState();
        // Only the counting pass runs here, so the slot figure is still the raw one, before
        // allocateScene raises it to its minimum.
        countText(c.text);
        EXPECT_EQ(scene.pointCount, c.points) << c.what;
        EXPECT_EQ(scene.elementCount, c.elements) << c.what;
        EXPECT_EQ(scene.maxElementPoints, c.maxSlots) << c.what;
    }
}

TEST(CountingPass, FiguresOfTheWorkedExamples) {
    // Two copies triple the object: 8 * 3 = 24 points and 3 * 3 = 9 elements, while a negative
    // copy count adds nothing. A full turn in steps of 30 makes 12 rings, so 10 points become 10 +
    // 12 * 10 = 130; the line sweep has 2 + 12 * 2 + 10 = 36 elements, the last 10 being one
    // meridian per point. The line drag doubles 4 points and has 1 + 1 + 4 = 6 elements: source,
    // copy and one line per point. An object or plot block left open counts for nothing.
    expectFigures({
        {"plain object", object(8, {"a,5,1,2,3,4,5", "b,2,1,2", "c,2,3,4"}), 8, 3, 5},
        {"two copies",
         object(8, {"a,5,1,2,3,4,5", "b,2,1,2", "c,2,3,4"},
                {"BEGINCOPY,2", "C1,100,0,0", "C2,200,0,0", "ENDCOPY"}),
         24, 9, 5},
        {"negative copy count", object(8, {"a,2,1,2"}, {"BEGINCOPY,-3", "ENDCOPY"}), 8, 1, 2},
        {"line rotation", object(10, {"a,2,1,2", "b,2,3,4"}, {"=BETA ROTATE,0,360,30"}), 130, 36,
         2},
        {"plane rotation",
         object(10, {"a,5,1,2,3,4,5", "b,5,6,7,8,9,10"}, {"=BETA ROTATE/P,0,360,30,255,0,0"}), 130,
         116, 5},
        {"line drag", object(4, {"a,5,1,2,3,4,1"}, {"=DRAG,0,0,10"}), 8, 6, 5},
        {"plane drag", object(4, {"a,5,1,2,3,4,1"}, {"=DRAG/P,0,0,10,0,0,255"}), 8, 7, 5},
        {"lower case is not counted", object(4, {"a,2,1,2"}, {"=drag,0,0,10"}), 4, 1, 2},
        {"unclosed object", qzl({"BEGINOBJECT,Open", "BEGINPLOT", "a,0,0,0", "ENDPLOT"}), 0, 0, 0},
        {"plot block without end", qzl({"BEGINPLOT,3", "a,0,0,0", "ENDOBJECT"}), 0, 0, 0},
    });
}

// The tables must hold what is built, so the counted figures may be larger but not smaller. They
// agree here except for the plane rotation: 116 elements are counted, but 8 edges times 12 steps
// give 96, as the source elements are replaced.
TEST(CountingPass, FileShowsWhatTheStatementPassBuilds) {
    const struct {
        std::string text;
        int points, elements;
    } cases[] = {
        {object(8, {"a,5,1,2,3,4,5", "b,2,1,2", "c,2,3,4"},
                {"BEGINCOPY,2", "C1,100,0,0", "C2,200,0,0", "ENDCOPY"}),
         24, 9},
        {object(10, {"a,2,1,2", "b,2,3,4"}, {"=BETA ROTATE,0,360,30"}), 130, 36},
        {object(10, {"a,5,1,2,3,4,5", "b,5,6,7,8,9,10"}, {"=BETA ROTATE/P,0,360,30,255,0,0"}), 130,
         96},
        {object(4, {"a,5,1,2,3,4,1"}, {"=DRAG,0,0,10"}), 8, 6},
    };
    for (const auto& c : cases) {
        resetLoaderState();
        parseText(c.text);
        EXPECT_EQ(scene.pointCount, c.points);
        EXPECT_EQ(scene.elementCount, c.elements);
    }
}

TEST(CountingPass, FiguresWrapTo16BitsLikeTheIntegerRule) {
    // The slot figure comes from the number written in the element line, not from the points
    // listed after it. The fine rotation wraps to -894 points and 32323 elements. Copies give 3 *
    // 10923 = 32769 points, one past the wrap at 32768, while 10923 elements still fit. In the
    // last case each object fits by itself and only the sum of 40000 wraps.
    expectFigures({
        // 40000 gives -25536; allocateScene raises it to 38 later.
        {"point count on an element line", object(2, {"a,40000,1,2"}), 2, 1, -25536},
        // 2 x 360001 points, 1 x 360001 + 2 elements.
        {"fine rotation", object(2, {"a,2,1,2"}, {"=GAMMA ROTATE,0,360,0.001"}),
         720002 - 11 * 65536, 360003 - 5 * 65536, 2},
        {"copies", object(3, {"a,2,1,2"}, {"BEGINCOPY,10922", "ENDCOPY"}), 32769 - 65536, 10923, 2},
        {"two objects", object(20000, {}) + object(20000, {}), 40000 - 65536, 0, 0},
    });
}

// Unlike 40000, which wraps, 1e10 does not even fit 32 bits and ends the count with a LoadFault. A
// step of -0 is treated like 0, in the plane form too.
TEST(CountingPass, StepZeroAndFiguresOutsideThe32BitRangeAreFaults) {
    resetLoaderState();
    EXPECT_THROW(countText(object(2, {"a,2,1,2"}, {"=GAMMA ROTATE,0,90,0"})), LoadFault);
    EXPECT_THROW(countText(object(2, {"a,2,1,2"}, {"=GAMMA ROTATE/P,0,90,-0,1,1,1"})), LoadFault);
    EXPECT_THROW(countText(object(2, {"a,1e10,1,2"})), LoadFault);
    EXPECT_THROW(countText(object(2, {"a,2,1,2"}, {"BEGINCOPY,1e10", "ENDCOPY"})), LoadFault);
}

} // namespace
