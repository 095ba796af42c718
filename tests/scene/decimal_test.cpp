// The exact decimal conversion against the C library's correctly rounded strtod.
#include "scene/decimal.h"
#include "scene/loadfault.h"
#include "scene/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// TEXT (digits, optional point, optional exponent) read by readNumber is bit for bit what
// strtod reads, or a fault where strtod overflows.
void expectSameAsReference(const std::string& text) {
    const double expected = std::strtod(text.c_str(), nullptr);
    if (std::isinf(expected)) {
        EXPECT_THROW(readNumber(text), LoadFault) << text;
        return;
    }
    const double got = readNumber(text);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << text << ": got " << got << ", expected " << expected;
}

} // namespace

TEST(DecimalConversion, RandomNumbersMatchACorrectlyRoundedReader) {
    std::mt19937_64 random(20261220);
    for (int n = 0; n < 20000; ++n) {
        // Lengths from one digit to past the point where only a sticky digit matters.
        const int length = n % 50 == 0 ? 700 + int(random() % 200) : 1 + int(random() % 40);
        std::string text;
        for (int k = 0; k < length; ++k)
            text += char('0' + random() % 10);
        if (random() % 2) text.insert(random() % (text.size() + 1), ".");
        if (random() % 4) text += "e" + std::to_string(int(random() % 700) - 360);
        expectSameAsReference(text);
    }
}

TEST(DecimalConversion, HalfwayCasesRoundToEven) {
    // The exact midpoint between neighbouring doubles (long double holds it exactly), the
    // same digits cut short (below it) and with one more digit (above it), for normal,
    // subnormal and extreme values.
    std::mt19937_64 random(7);
    std::vector<double> values = {1.0,     0.1,      9007199254740992.0, std::nextafter(DBL_MAX, 0),
                                  DBL_MIN, 4.9e-324, 1.5e-323,           2.2250738585072009e-308,
                                  1e23};
    for (int n = 0; n < 2000; ++n) {
        const uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFull;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
    }
    for (double d : values) {
        const long double mid = ((long double)d + (long double)std::nextafter(d, INFINITY)) / 2;
        char buffer[1200];
        std::snprintf(buffer, sizeof buffer, "%.780Le", mid);
        const std::string text = buffer;
        const size_t e = text.find('e');
        expectSameAsReference(text);
        expectSameAsReference(text.substr(0, 40) + text.substr(e));
        expectSameAsReference(text.substr(0, e) + "1" + text.substr(e));
    }
}

TEST(DecimalConversion, ShortHalfwayCasesRoundToEven) {
    // Midpoints between doubles from 2^49 to 2^62 have at most 20 digits (up to four after
    // the point): most take the fast path, whose single rounding must break the tie to even.
    // Also numbers just below and just above them.
    std::mt19937_64 random(11);
    for (int n = 0; n < 20000; ++n) {
        const double d =
            std::ldexp(1.0 + double(random() >> 12) / 4503599627370496.0, 49 + int(random() % 14));
        const long double mid = ((long double)d + (long double)std::nextafter(d, INFINITY)) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.4Lf", mid);
        std::string exact = text;
        expectSameAsReference(exact);
        expectSameAsReference(exact + "1"); // just above
        // Just below: the last non-zero digit one less, then nines.
        while (exact.back() == '0')
            exact.pop_back();
        if (exact.back() == '.') exact.pop_back();
        if (exact.back() != '0') {
            exact.back() = char(exact.back() - 1);
            expectSameAsReference(exact + (exact.find('.') == std::string::npos ? ".999" : "999"));
        }
    }
}

TEST(DecimalConversion, EdgesOfTheRange) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"2.4703282292062327e-324", 0},        // exactly half the smallest is below half: 0
        {"2.4703282292062328e-324", 4.9e-324}, // just above half
        {"1.7976931348623158e308", DBL_MAX},
        {"0.000000000000000000000000000000001e33", 1},
        {"100000000000000000000000e-22", 10},
        {"0e999999999999", 0},
        {"1e-999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readNumber(c.text), c.value) << c.text;
    // Half way from the largest double to the next power of two rounds up: too large.
    EXPECT_THROW(readNumber("1.7976931348623159e308"), LoadFault);
    bool tooLarge = false;
    EXPECT_EQ(decimalToDouble(std::string(400, '9'), -90, tooLarge), 0);
    EXPECT_TRUE(tooLarge);
}
