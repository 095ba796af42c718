// The number reader of scene text: numbers and integers at the start of a field.
#include "scene/numbers.h"

#include "scene/decimal.h"
#include "scene/findings.h"
#include "scene/loadfault.h"

#include <string>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

double readNumber(std::string_view text) {
    const char* p = text.data();
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && p[i] == ' ')
        ++i;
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
    if (digitCount == 0) {
        if (findingSink) [[unlikely]]
            noteNotANumber(text);
        return 0.0;
    }
    bool exponent = false;
    if (i < n && (p[i] == 'E' || p[i] == 'e' || p[i] == 'D' || p[i] == 'd')) {
        size_t j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
        if (j < n && isDigit(p[j])) {
            while (j < n && isDigit(p[j]))
                ++j;
            exponent = true;
            i = j;
        }
    }
    // Up to 15 digits and no exponent: the digits and the power of ten are exact doubles, so
    // one division rounds correctly.
    if (!exponent && digitCount <= 15) {
        const double value = double(mantissa) / powersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    // Otherwise the digits without the point and the written exponent, converted exactly.
    std::string digits;
    digits.reserve(digitCount);
    long long exponentValue = 0;
    for (size_t k = digitsStart; k < i; ++k) {
        if (isDigit(p[k])) {
            digits += p[k];
        } else if (p[k] != '.') { // the exponent letter: sign and digits follow
            size_t j = k + 1;
            const bool minus = p[j] == '-';
            if (p[j] == '+' || p[j] == '-') ++j;
            for (; j < i; ++j)
                if (exponentValue < 1000000000) exponentValue = exponentValue * 10 + (p[j] - '0');
            if (minus) exponentValue = -exponentValue;
            break;
        }
    }
    bool tooLarge = false;
    const double value =
        decimalToDouble(digits, exponentValue - (long long)fractionDigits, tooLarge);
    if (tooLarge) throw LoadFault("number too large");
    return negative ? -value : value;
}

int32_t toWhole32(double value) {
    // The 32-bit range after truncation toward zero; NaN fails the test too.
    if (!(value > -2147483649.0 && value < 2147483648.0)) throw LoadFault("integer out of range");
    return int32_t(value);
}

short toInteger(double value) {
    const int32_t whole = toWhole32(value);
    const short result = short(uint16_t(uint32_t(whole) & 0xFFFF));
    if (result != whole) [[unlikely]]
        noteWrappedInteger(value, result);
    return result;
}
