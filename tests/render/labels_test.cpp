// Text labels: name syntax, live values and font size.
#include "render/labels.h"

#include "fixture.h"

#include <gtest/gtest.h>

namespace {

// A name is a label only if it starts with the exact upper-case "[TEXT/"; the text stops at the
// "]" or, without one, at the end of the name. With no further slash the colour is white. Colour
// numbers wrap to a byte: 300 gives 300 - 256 = 44, and -1 gives 255.
TEST(Labels, NamesGiveColourAndText) {
    struct Case {
        const char* name;
        bool isLabel;
        Rgb colour;
        const char* text;
    } cases[] = {
        {"[TEXT/255/255/0/Sun]", true, {255, 255, 0}, "Sun"},
        {"[TEXT/Hello]", true, {255, 255, 255}, "Hello"},
        {"[TEXT/0/255/0/z]", true, {0, 255, 0}, "z"},
        {"[TEXT/a/b]", true, {0, 0, 0}, "b"},       // green and blue read from "b"
        {"[TEXT/12/abc]", true, {12, 0, 0}, "abc"}, // missing fields read as 0
        {"[TEXT/300/-1/256/x]", true, {44, 255, 0}, "x"},
        {"[TEXT/1/2/3/a/b]", true, {1, 2, 3}, "a/b"},
        {"[TEXT/1e999/2/3/big]", true, {0, 2, 3}, "big"}, // too large for a double: 0
        {"[TEXT/Hi]junk", true, {255, 255, 255}, "Hi"},
        {"[TEXT/No end", true, {255, 255, 255}, "No end"},
        {"[TEXT/]", true, {255, 255, 255}, ""},
        {"[text/Hello]", false, {255, 255, 255}, ""},
        {"[TEXT", false, {255, 255, 255}, ""},
    };
    for (const Case& c : cases) {
        const LabelSpec parsed = parseLabel(c.name);
        // Names that are no labels must still yield white and an empty text.
        EXPECT_EQ(parsed.isLabel, c.isLabel) << c.name;
        EXPECT_EQ(parsed.colour, c.colour) << c.name;
        EXPECT_EQ(parsed.text, c.text) << c.name;
    }
}

TEST(Labels, CodesShowLiveValues) {
    struct Case {
        const char* name;
        int x, y;
        double depth;
        const char* shown;
    } cases[] = {
        {"[TEXT/x]", 330, 240, 1000, "330"}, {"[TEXT/y]", 330, -12, 1000, "-12"},
        {"[TEXT/n]", 1, 1, 1000, "7"},       {"[TEXT/z]", 1, 1, 1234.5678, "1234.57"},
        {"[TEXT/z]", 1, 1, 0.125, "0.12"}, // halves to even
        {"[TEXT/z]", 1, 1, -3, "-3"},        {"[TEXT/z]", 1, 1, 12.0703, "12.07"},
        {"[TEXT/Z]", 1, 1, 5, "Z"}, // codes are lower case only
        {"[TEXT/xy]", 1, 1, 5, "xy"},
    };
    startScene(7, 0);
    // Point slots start at 1, so the last one added is 7, the number that code n must show.
    for (int i = 1; i <= 7; ++i)
        addPoint(0, 0, 0);
    // One non-empty string serves every case, so appending to it instead of replacing it would
    // fail.
    std::string out = "previous text";
    for (const Case& c : cases) {
        scene.pointScreenX[7] = int16_t(c.x);
        scene.pointScreenY[7] = int16_t(c.y);
        scene.pointDepth[7] = c.depth;
        labelText(parseLabel(c.name), 7, out);
        EXPECT_EQ(out, c.shown) << c.name;
    }
}

TEST(Labels, FontShrinksWithDepth) {
    startScene(0, 0);
    // Set after startScene, which resets the display record.
    display.maxAbsCoordinate = 100;
    display.labelSizeFactor = 1;
    // The sizes here follow 34 - 0.04 * depth, rounded down and held between 2 and 34: depth 10
    // gives 33.6, so 33, while depth -40 would give 35.6 and stays at 34.
    const struct {
        double depth;
        int size;
    } cases[] = {{50, 32}, {10, 33}, {0, 34}, {-40, 34}, {799, 2}, {800, 2}, {5000, 2}, {700, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(labelFontSize(c.depth), c.size) << c.depth;
}

} // namespace
