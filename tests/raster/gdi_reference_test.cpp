// The rasterizer against the reference images: every geometry case pixel for pixel; text
// cases exact in box, position and colours, with glyph differences reported.
#include "raster/gdi_script.h"
#include "platform/platform.h"
#include "support/glyph_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string referenceDir = std::string(QZ_TEST_DATA) + "/raster-reference";

std::vector<std::string> caseNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(referenceDir + "/" + folder))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a case and reads its expected image; fails the test when either cannot be had.
void runCase(const std::string& caseFolder, const std::string& expectedFolder,
             const std::string& name, Surface& actual, Surface& expected, ScriptResult& result,
             const ScriptOptions& options = {}) {
    const auto script = platform::readFile(referenceDir + "/" + caseFolder + "/" + name + ".txt");
    ASSERT_TRUE(script.has_value());
    result = runDrawingScript(*script, actual, options);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(platform::readPpm(referenceDir + "/" + expectedFolder + "/" + name + ".ppm", expected));
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
}

class GeometryCase : public testing::TestWithParam<std::string> {};

TEST_P(GeometryCase, MatchesEveryPixel) {
    Surface actual, expected;
    ScriptResult result;
    runCase("cases", "expected", GetParam(), actual, expected, result);
    if (HasFatalFailure()) return;
    int differing = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const size_t i = size_t(y) * actual.width + x;
            if (actual.pixels[i] != expected.pixels[i] && ++differing <= 5)
                first += describePixel(x, y, actual.pixels[i], expected.pixels[i]);
        }
    EXPECT_EQ(differing, 0) << "first differences:" << first;
}

INSTANTIATE_TEST_SUITE_P(RasterReference, GeometryCase, testing::ValuesIn(caseNames("cases")));

// A text case: pixels may differ only where a glyph was or should have been drawn
// (compareByGlyphBoxes). Any other difference is an error of box, position or colour.
class TextCase : public testing::TestWithParam<std::string> {};

TEST_P(TextCase, MatchesBoxesPositionsAndColours) {
    Surface actual, expected, underGlyphs;
    ScriptResult result, bare;
    runCase("cases-text", "expected-text", GetParam(), actual, expected, result);
    if (HasFatalFailure()) return;
    runCase("cases-text", "expected-text", GetParam(), underGlyphs, expected, bare,
            ScriptOptions{false});
    if (HasFatalFailure()) return;
    const GlyphComparison c = compareByGlyphBoxes(actual, expected, underGlyphs, result.texts);
    const int errors = c.errors, glyphDifferences = c.glyphDifferences;
    const std::string& first = c.first;
    EXPECT_EQ(errors, 0) << "box, position or colour errors:" << first;
    std::printf("[ glyphs   ] %s: %d glyph pixels differ\n", GetParam().c_str(), glyphDifferences);
    RecordProperty("glyphPixelsDiffering", glyphDifferences);
}

INSTANTIATE_TEST_SUITE_P(RasterReference, TextCase, testing::ValuesIn(caseNames("cases-text")));

} // namespace
