// The browser build's sine and cosine: rounded correctly, so that they agree with any other
// correctly rounding library bit for bit.
#include "web/sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// True when D is the double nearest to the long double L, or when L lies too near the midpoint
// between two doubles for a long double result (1 unit in its last place off at most) to
// tell.
bool nearestOrUndecidable(double d, long double l) {
    const long double down = std::nextafter(d, -INFINITY), up = std::nextafter(d, INFINITY);
    const long double below = (d + down) / 2, above = (d + up) / 2;
    const long double slack = std::fabs(l) * 0x1p-62L;
    if (std::fabs(l - below) <= slack || std::fabs(l - above) <= slack) return true;
    return l > below && l < above;
}

} // namespace

TEST(ExactSine, KnownValues) {
    // sin and cos rounded from 50-digit values; the first is a case some libraries round the
    // other way.
    struct Case {
        double x, sine, cosine;
    };
    const Case cases[] = {
        {0.5845652726828057, 0.5518368927437499, 0.833952063254791},
        {1e-05, 9.999999999833334e-06, 0.99999999995},
        {0.7853981633974483, 0.7071067811865475, 0.7071067811865476},
        {1.5707963267948966, 1.0, 6.123233995736766e-17},
        {3.141592653589793, 1.2246467991473532e-16, -1.0},
        {100.0, -0.5063656411097588, 0.8623188722876839},
        {-2.5, -0.5984721441039565, -0.8011436155469337},
        {6.283185307179586, -2.4492935982947064e-16, 1.0},
        {0.1, 0.09983341664682815, 0.9950041652780258},
        {0.0, 0.0, 1.0},
        {1e-300, 1e-300, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameBits(exactmath::sine(c.x), c.sine)) << c.x;
        EXPECT_TRUE(sameBits(exactmath::cosine(c.x), c.cosine)) << c.x;
    }
    EXPECT_TRUE(std::signbit(exactmath::sine(-0.0)));
    EXPECT_TRUE(std::isnan(exactmath::sine(INFINITY)));
}

TEST(ExactSine, RandomArgumentsRoundToTheNearestDouble) {
    // Against the long double functions over the ranges scenes use: angles of sweeps and
    // views, small and up to thousands of radians.
    std::mt19937_64 random(42);
    for (double range : {1e-3, 0.8, 4.0, 50.0, 5000.0}) {
        std::uniform_real_distribution<double> argument(-range, range);
        for (int n = 0; n < 100000; ++n) {
            const double x = argument(random);
            ASSERT_TRUE(nearestOrUndecidable(exactmath::sine(x), sinl((long double)x))) << x;
            ASSERT_TRUE(nearestOrUndecidable(exactmath::cosine(x), cosl((long double)x))) << x;
        }
    }
    // Whole degrees turned to radians as the scene files' angles are.
    for (int degrees = -3600; degrees <= 3600; ++degrees) {
        const double x = degrees * 3.141592653589793 / 180;
        ASSERT_TRUE(nearestOrUndecidable(exactmath::sine(x), sinl((long double)x))) << degrees;
        ASSERT_TRUE(nearestOrUndecidable(exactmath::cosine(x), cosl((long double)x))) << degrees;
    }
}
