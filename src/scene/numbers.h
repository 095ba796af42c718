// The number reader of scene text: the number at the start of a field, integers, colour bytes.
#pragma once

#include "scene/loadfault.h"

#include <cmath>
#include <cstdint>
#include <string_view>

// The number at the start of TEXT (leading spaces skipped; sign, digits, point, exponent
// E/e/D/d); 0 when there is none. Throws LoadFault when the value overflows a double.
double readNumber(std::string_view text);

// A number truncated toward zero to 32 bits, low 16 bits as a signed value (40000 gives
// -25536). Throws LoadFault when the value lies outside the 32-bit range.
short toInteger(double value);

// VALUE truncated toward zero to 32 bits. Throws LoadFault outside the 32-bit range.
int32_t toWhole32(double value);
inline short readInteger(std::string_view text) {
    return toInteger(readNumber(text));
}

// The number at the start of TEXT by the scene field rules, for readers that run after the
// load (keyframes at playback, label names every frame): a value too large for a double
// reads as 0, like any other bad number, instead of ending the program.
inline double readNumberOrZero(std::string_view text) {
    try {
        return readNumber(text);
    } catch (const LoadFault&) {
        return 0;
    }
}

// The low eight bits of the whole number VALUE truncated toward zero, for any size of value
// (300 gives 44, -1 gives 255, 1e300 gives 0); not a number gives 0.
inline uint8_t colourByteOf(double value) {
    if (!std::isfinite(value)) return 0;
    double low = std::fmod(std::trunc(value), 256.0);
    if (low < 0) low += 256;
    return uint8_t(low);
}
