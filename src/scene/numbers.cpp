// The number reader of scene text: numbers and integers at the start of a field.
#include "scene/numbers.h"

#include "scene/loadfault.h"

#include <charconv>
#include <cstring>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// from_chars reported a value it cannot represent: decides from the position of the first
// significant digit and the written exponent whether it was too large (a fault) or too
// small (it reads as zero).
double outOfRange(std::string_view digits, bool negative) {
    long long pointAt = (long long)digits.size();
    long long firstSignificant = -1;
    size_t i = 0;
    for (; i < digits.size() && (isDigit(digits[i]) || digits[i] == '.'); ++i) {
        if (digits[i] == '.')
            pointAt = (long long)i;
        else if (digits[i] != '0' && firstSignificant < 0)
            firstSignificant = (long long)i;
    }
    long long exponent = 0;
    if (i < digits.size()) { // exponent letter, optional sign, digits
        size_t j = i + 1;
        const bool minus = digits[j] == '-';
        if (digits[j] == '+' || digits[j] == '-') ++j;
        for (; j < digits.size(); ++j)
            if (exponent < 1000000000) exponent = exponent * 10 + (digits[j] - '0');
        if (minus) exponent = -exponent;
    }
    if (firstSignificant < 0) return negative ? -0.0 : 0.0;
    const long long decimalExponent =
        exponent +
        (firstSignificant < pointAt ? pointAt - firstSignificant - 1 : pointAt - firstSignificant);
    if (decimalExponent > 0) throw LoadFault("number too large");
    return negative ? -0.0 : 0.0;
}

} // namespace

double readNumber(std::string_view text) {
    const char* p = text.data();
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && p[i] == ' ')
        ++i;
    const size_t start = i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    const size_t digitsStart = i;
    uint64_t mantissa = 0;
    while (i < n && isDigit(p[i]))
        mantissa = mantissa * 10 + uint64_t(p[i++] - '0');
    size_t digitCount = i - digitsStart;
    size_t fractionDigits = 0;
    if (i < n && p[i] == '.') {
        size_t j = i + 1;
        while (j < n && isDigit(p[j]))
            mantissa = mantissa * 10 + uint64_t(p[j++] - '0');
        fractionDigits = j - i - 1;
        // A point belongs to the number only with a digit before or after it.
        if (digitCount + fractionDigits > 0) i = j;
    }
    digitCount += fractionDigits;
    if (digitCount == 0) return 0.0;
    bool exponent = false, exponentD = false;
    if (i < n && (p[i] == 'E' || p[i] == 'e' || p[i] == 'D' || p[i] == 'd')) {
        size_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
        if (j < n && isDigit(p[j])) {
            while (j < n && isDigit(p[j]))
                ++j;
            exponent = true;
            exponentD = p[i] == 'D' || p[i] == 'd';
            i = j;
        }
    }
    // Up to 15 digits and no exponent: the digits and the power of ten are exact doubles, so
    // one division rounds correctly.
    if (!exponent && digitCount <= 15) {
        const double value = double(mantissa) / powersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    const size_t from = p[start] == '+' ? start + 1 : start;
    std::string_view written(p + from, i - from);
    char buffer[64];
    std::string longCopy;
    if (exponentD) {
        char* copy = buffer;
        if (written.size() > sizeof buffer) {
            longCopy.assign(written);
            copy = longCopy.data();
        } else {
            std::memcpy(buffer, written.data(), written.size());
        }
        for (size_t k = 0; k < written.size(); ++k)
            if (copy[k] == 'D' || copy[k] == 'd') copy[k] = 'e';
        written = std::string_view(copy, written.size());
    }
    double value = 0;
    const auto result = std::from_chars(written.data(), written.data() + written.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return outOfRange(written.substr(negative ? 1 : 0), negative);
    return value;
}

short toInteger(double value) {
    // The 32-bit range after truncation toward zero; NaN fails the test too.
    if (!(value > -2147483649.0 && value < 2147483648.0)) throw LoadFault("integer out of range");
    const int32_t whole = int32_t(value);
    return short(uint16_t(uint32_t(whole) & 0xFFFF));
}
