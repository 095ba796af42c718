// Double-double arithmetic (about 106 bits): a value is hi + lo with |lo| below half an ulp of
// hi. Only additions, subtractions and multiplications of doubles, each exactly rounded by
// IEEE 754 on every platform; nothing is fused, so every build gives the same bits.
#pragma once

namespace double2 {

struct Double2 {
    double hi, lo;
};

inline Double2 twoSum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// For |a| >= |b|.
inline Double2 quickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split and product: exact without a fused multiply-add.
inline Double2 twoProduct(double a, double b) {
    const double split = 134217729.0; // 2^27 + 1
    const double ta = split * a, ah = ta - (ta - a), al = a - ah;
    const double tb = split * b, bh = tb - (tb - b), bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline Double2 multiply(Double2 a, Double2 b) {
    Double2 p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}

} // namespace double2
