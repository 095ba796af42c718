// Point numbers that copies, drags and sweeps compute are 16-bit figures: they wrap, and the
// clean-up mends what wraps below 1.
#include "geometry/cleanup.h"
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Slots = std::vector<int>;

// A first object that only the counting pass sees ("BEGINPLOT 32765" has no comma, so the
// statement pass reads a count of 0 and no point), which lifts the counted total to 32767 so
// that the reference 32767 is kept; then the object A with the line 1-32767 and STATEMENT,
// which the counting pass counts as 2 points.
std::string referenceTo32767(std::initializer_list<std::string_view> statement) {
    std::string text =
        qzl({"BEGINOBJECT,Reserve", "BEGINPLOT 32765", "ENDPLOT", "ENDOBJECT", "BEGINOBJECT,W",
             "BEGINPLOT", "A,1,0,0", "ENDPLOT", "BEGINLINE", "L,2,1,32767", "ENDLINE"});
    text += qzl(statement);
    return text + qzl({"ENDOBJECT"});
}

TEST(ComputedPointNumbers, WrapPast32767AndTheCleanUpSetsThemTo1) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"copy", referenceTo32767({"BEGINCOPY,1", "C,0,0,1", "ENDCOPY"})},
        {"drag", referenceTo32767({"=DRAG,0,0,1"})},
        {"sweep", referenceTo32767({"=GAMMA ROTATE,0,90,90"})},
    };
    for (const auto& c : cases) {
        resetLoaderState();
        parseText(c.text);
        ASSERT_EQ(scene.pointCount, 2) << c.what;
        EXPECT_EQ(slotsOf(1), (Slots{1, 32767})) << c.what;
        // The copy of point 32767 is 32767 + 1.
        EXPECT_EQ(slotsOf(2), (Slots{2, -32768})) << c.what;
        cleanUpScene();
        EXPECT_EQ(slotsOf(2), (Slots{2, 1})) << c.what;
    }
}

} // namespace
