// The rasterizer against the reference images: every case, geometry and text, pixel for
// pixel.
#include "platform/platform.h"
#include "raster/gdi_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each script found in a case folder becomes one test, which draws the script into a surface and
// compares it with the stored image of the same name. casesIn lists the folder when the tests are
// registered, so a new case needs only its script and its image, with no change here.
const std::string referenceDir = std::string(QZ_TEST_DATA) + "/raster-reference";

// One case: its script in CASES/NAME.txt, its image in EXPECTED/NAME.ppm.
struct ReferenceCase {
    std::string cases, expected, name;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.cases << "/" << c.name;
}

std::vector<ReferenceCase> casesIn(const std::string& cases, const std::string& expected) {
    std::vector<ReferenceCase> found;
    for (const auto& entry : std::filesystem::directory_iterator(referenceDir + "/" + cases))
        if (entry.path().extension() == ".txt")
            found.push_back({cases, expected, entry.path().stem().string()});
    // Directory order is not fixed; sorting keeps the order of the tests the same on every
    // machine.
    std::sort(found.begin(), found.end(),
              [](const ReferenceCase& a, const ReferenceCase& b) { return a.name < b.name; });
    return found;
}

std::string describePixel(int x, int y, uint32_t got, uint32_t want) {
    char text[64];
    std::snprintf(text, sizeof text, " (%d,%d) got %06x want %06x", x, y, got, want);
    return text;
}

class RasterReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(RasterReference, MatchesEveryPixel) {
    const ReferenceCase& c = GetParam();
    const auto script = platform::readFile(referenceDir + "/" + c.cases + "/" + c.name + ".txt");
    ASSERT_TRUE(script.has_value());
    Surface actual, expected;
    const ScriptResult result = runDrawingScript(*script, actual);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(
        platform::readPpm(referenceDir + "/" + c.expected + "/" + c.name + ".ppm", expected));
    // The sizes must agree before the loop, because one index, computed from the actual width,
    // reads both pixel arrays.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int differing = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const size_t i = size_t(y) * actual.width + x;
            // The count goes up only for a pixel that differs, and it covers them all, while only
            // the first five are described to keep the message short.
            if (actual.pixels[i] != expected.pixels[i] && ++differing <= 5)
                first += describePixel(x, y, actual.pixels[i], expected.pixels[i]);
        }
    EXPECT_EQ(differing, 0) << "first differences:" << first;
}

// GoogleTest accepts only letters, digits and underscores here and wants each name once per suite,
// so the script files must be named accordingly.
std::string caseName(const testing::TestParamInfo<ReferenceCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Geometry, RasterReference, testing::ValuesIn(casesIn("cases", "expected")),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Text, RasterReference,
                         testing::ValuesIn(casesIn("cases-text", "expected-text")), caseName);

} // namespace
