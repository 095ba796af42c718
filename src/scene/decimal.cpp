// Correctly rounded decimal to double by exact big-integer arithmetic: the value is formed as
// a quotient of two integers and its quotient bits are rounded once. No library conversion is
// involved, so every build reads the same text as the same double.
#include "scene/decimal.h"

#include "scene/double2.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// An unsigned integer of 32-bit limbs, least significant first, without leading zero limbs.
using BigInt = std::vector<uint32_t>;

void trim(BigInt& a) {
    while (!a.empty() && a.back() == 0)
        a.pop_back();
}

void multiplyAdd(BigInt& a, uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& limb : a) {
        const uint64_t t = uint64_t(limb) * factor + carry;
        limb = uint32_t(t);
        carry = t >> 32;
    }
    if (carry) a.push_back(uint32_t(carry));
}

void multiplyByPowerOfTen(BigInt& a, long long power) {
    for (; power >= 9; power -= 9)
        multiplyAdd(a, 1000000000u, 0);
    static const uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (power > 0) multiplyAdd(a, small[power], 0);
}

long long bitLength(const BigInt& a) {
    if (a.empty()) return 0;
    return (long long)(a.size() - 1) * 32 + (32 - __builtin_clz(a.back()));
}

BigInt shiftedLeft(const BigInt& a, long long bits) {
    BigInt r(size_t(bits / 32), 0);
    const int s = int(bits % 32);
    uint32_t carry = 0;
    for (uint32_t limb : a) {
        r.push_back(s ? (limb << s) | carry : limb);
        carry = s ? limb >> (32 - s) : 0;
    }
    if (carry) r.push_back(carry);
    return r;
}

int compare(const BigInt& a, const BigInt& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// A -= B, where A >= B.
void subtract(BigInt& a, const BigInt& b) {
    int64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t t = int64_t(a[i]) - borrow - (i < b.size() ? int64_t(b[i]) : 0);
        borrow = t < 0;
        a[i] = uint32_t(t + (borrow << 32));
    }
    trim(a);
}

using namespace double2;

Double2 minus(Double2 a, Double2 b) {
    const double s = a.hi - b.hi, bb = s - a.hi;
    double e = (a.hi - (s - bb)) - (b.hi + bb);
    e += a.lo - b.lo;
    return quickTwoSum(s, e);
}

Double2 divide(Double2 a, Double2 b) {
    const double q1 = a.hi / b.hi;
    Double2 r = minus(a, multiply(Double2{q1, 0}, b));
    const double q2 = r.hi / b.hi;
    r = minus(r, multiply(Double2{q2, 0}, b));
    const double q3 = r.hi / b.hi;
    const Double2 q = quickTwoSum(q1, q2);
    const double s = q.lo + q3;
    return quickTwoSum(q.hi, s);
}

// 10^K exactly as a double-double, for K up to 44 (5^44 has 103 bits).
Double2 powerOfTen(int k) {
    static const double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (k <= 22) return {exact[k], 0};
    return twoProduct(exact[22], exact[k - 22]);
}

// Up to 19 digits and a power of ten up to 10^44 either way: the quotient or product in
// double-double, rounded once. Returns false when it lies too near the midpoint between
// two doubles for its accuracy to decide (the exact path decides then).
bool nearbyValue(uint64_t whole, long long exponent, double& value) {
    const double high = double(whole);
    const double low = double(int64_t(whole - uint64_t(high)));
    const Double2 w{high, low};
    const Double2 p = powerOfTen(int(exponent < 0 ? -exponent : exponent));
    const Double2 x = exponent >= 0 ? multiply(w, p) : divide(w, p);
    const double r = x.hi + x.lo;
    const double d = (x.hi - r) + x.lo; // x - r
    const double neighbour = d >= 0 ? std::nextafter(r, INFINITY) : std::nextafter(r, 0.0);
    const double half = std::fabs(neighbour - r) / 2;
    if (std::fabs(std::fabs(d) - half) <= std::fabs(r) * 0x1p-95) return false;
    value = r;
    return true;
}

// Beyond this many significant digits only whether more non-zero digits follow matters: no
// halfway point between two doubles needs as many.
constexpr size_t keptDigits = 780;

const double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

double decimalToDouble(std::string_view digits, long long exponent, bool& tooLarge) {
    tooLarge = false;
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    if (digits.empty()) return 0.0;
    // Magnitude 10^(count + exponent - 1): far outside the double range either way.
    const long long magnitude = (long long)digits.size() + exponent - 1;
    if (magnitude > 309) {
        tooLarge = true;
        return 0.0;
    }
    if (magnitude < -326) return 0.0;

    // Both the digits and the power of ten exact: one operation rounds correctly.
    if (digits.size() <= 15 && exponent >= -22 && exponent <= 22) {
        uint64_t whole = 0;
        for (char c : digits)
            whole = whole * 10 + uint64_t(c - '0');
        return exponent >= 0 ? double(whole) * exactPowersOfTen[exponent]
                             : double(whole) / exactPowersOfTen[-exponent];
    }

    if (digits.size() <= 19 && exponent >= -44 && exponent <= 44) {
        uint64_t whole = 0;
        for (char c : digits)
            whole = whole * 10 + uint64_t(c - '0');
        double value;
        if (nearbyValue(whole, exponent, value)) return value;
    }

    BigInt numerator, denominator{1};
    size_t used = digits.size();
    if (used > keptDigits) {
        // The dropped digits end in a non-zero one (trailing zeros are gone): a final 1 keeps
        // the value strictly between the same neighbours.
        exponent += (long long)(used - keptDigits - 1);
        used = keptDigits;
    }
    for (size_t i = 0; i < used; ++i)
        multiplyAdd(numerator, 10, uint32_t(digits[i] - '0'));
    if (used < digits.size()) multiplyAdd(numerator, 10, 1);
    trim(numerator);
    if (exponent >= 0)
        multiplyByPowerOfTen(numerator, exponent);
    else
        multiplyByPowerOfTen(denominator, -exponent);

    // Scale so that the quotient has 55 or 56 bits: two or three below the 53 kept.
    const long long shift = 55 - (bitLength(numerator) - bitLength(denominator));
    if (shift > 0)
        numerator = shiftedLeft(numerator, shift);
    else if (shift < 0)
        denominator = shiftedLeft(denominator, -shift);
    uint64_t quotient = 0;
    for (int bit = 56; bit >= 0; --bit) {
        const BigInt part = shiftedLeft(denominator, bit);
        if (compare(numerator, part) >= 0) {
            subtract(numerator, part);
            quotient |= uint64_t(1) << bit;
        }
    }
    const bool sticky = !numerator.empty();

    // value = quotient x 2^-shift; its leading bit has the weight 2^leading.
    const int length = 64 - __builtin_clzll(quotient);
    const long long leading = length - 1 - shift;
    long long keep = 53;
    if (leading < -1022) keep = 53 - (-1022 - leading); // fewer bits below the normal range
    if (keep < 0) return 0.0;                           // under half the smallest double
    const int drop = int(length - keep);
    uint64_t mantissa = drop >= 64 ? 0 : quotient >> drop;
    const uint64_t rest = quotient & ((uint64_t(1) << drop) - 1);
    const uint64_t half = uint64_t(1) << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1)))) ++mantissa;
    const double value = std::ldexp(double(mantissa), int(leading - keep + 1));
    if (std::isinf(value)) {
        tooLarge = true;
        return 0.0;
    }
    return value;
}
