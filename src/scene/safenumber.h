// Numbers read from scene text outside a load.
#pragma once

#include "scene/loadfault.h"
#include "scene/textstore.h"

#include <cmath>
#include <cstdint>
#include <string_view>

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
