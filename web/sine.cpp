// Sine and cosine in double-double arithmetic (about 104 bits), rounded once at the end. Only
// additions, subtractions, multiplications and divisions of doubles are used, each exactly
// rounded by IEEE 754 on every platform; nothing is fused.
#include "sine.h"

#include "scene/double2.h"

#include <cmath>

namespace exactmath {

namespace {

using namespace double2;

Double2 add(Double2 a, Double2 b) {
    Double2 s = twoSum(a.hi, b.hi);
    const Double2 t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

Double2 divide(Double2 a, double b) {
    const double q1 = a.hi / b;
    const Double2 p = twoProduct(q1, b);
    const double r = ((a.hi - p.hi) - p.lo + a.lo) / b;
    return quickTwoSum(q1, r);
}

// pi/2 in four pieces; the first three have 33 significant bits, so that k times each of them
// is exact for |k| < 2^20.
constexpr double halfPi1 = 1.57079632673412561417e+00;
constexpr double halfPi2 = 6.07710050630396597660e-11;
constexpr double halfPi3 = 2.02226624871116645580e-21;
constexpr double halfPi4 = 8.47842766036889956997e-32;
constexpr double twoOverPi = 6.36619772367581382433e-01;

constexpr int terms = 16;

// (-1)^n / (2n+1)! and (-1)^n / (2n)! for n = 0..terms-1, in double-double.
struct Coefficients {
    Double2 sine[terms], cosine[terms];
    Coefficients() {
        Double2 factorial{1, 0}; // 1 / m!
        for (int m = 0; m < 2 * terms; ++m) {
            if (m > 0) factorial = divide(factorial, double(m));
            const int n = m / 2;
            const Double2 signed_ = (n % 2) ? Double2{-factorial.hi, -factorial.lo} : factorial;
            if (m % 2)
                sine[n] = signed_;
            else
                cosine[n] = signed_;
        }
    }
};

const Coefficients& coefficients() {
    static const Coefficients c;
    return c;
}

// sin or cos of the reduced argument R (|R| <= about pi/4) by its Taylor series, Horner's way
// in R squared.
Double2 series(const Double2 (&c)[terms], Double2 r, bool odd) {
    const Double2 r2 = multiply(r, r);
    Double2 sum = c[terms - 1];
    for (int n = terms - 2; n >= 0; --n)
        sum = add(multiply(sum, r2), c[n]);
    return odd ? multiply(sum, r) : sum;
}

// X - k pi/2 in double-double, with k the nearest whole number to X 2/pi; QUADRANT is k mod 4.
Double2 reduce(double x, int& quadrant) {
    const double k = std::nearbyint(x * twoOverPi);
    quadrant = int(std::fmod(k, 4.0));
    if (quadrant < 0) quadrant += 4;
    Double2 r = twoSum(x - k * halfPi1, -k * halfPi2);
    r = add(r, Double2{-k * halfPi3, 0});
    return add(r, Double2{-k * halfPi4, 0});
}

double value(double x, bool cosineWanted) {
    int quadrant = 0;
    const Double2 r = reduce(x, quadrant);
    if (cosineWanted) quadrant = (quadrant + 1) % 4; // cos x = sin(x + pi/2)
    const Coefficients& c = coefficients();
    const Double2 v = quadrant % 2 ? series(c.cosine, r, false) : series(c.sine, r, true);
    const double rounded = v.hi + v.lo;
    return quadrant >= 2 ? -rounded : rounded;
}

constexpr double largest = 1048576.0; // 2^20

} // namespace

double sine(double x) {
    if (!(std::fabs(x) < largest)) return std::sin(x);
    if (std::fabs(x) < 0x1p-26) return x;
    return value(x, false);
}

double cosine(double x) {
    if (!(std::fabs(x) < largest)) return std::cos(x);
    if (std::fabs(x) < 0x1p-27) return 1.0;
    return value(x, true);
}

} // namespace exactmath
