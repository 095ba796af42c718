// A colour as the program stores it: red, green, blue bytes.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The byte a colour component read from text keeps: the low eight bits of the truncated
// integer (300 gives 44, -1 gives 255).
inline uint8_t colourByte(long long value) {
    return static_cast<uint8_t>(value & 0xFF);
}
