// How two surfaces of one size differ: for tests that draw a frame two ways.
#pragma once

#include "raster/gdi.h"

#include <cstddef>

// The number of pixels where A and B differ, and the first of them.
struct PixelDifference {
    size_t count = 0;
    int firstX = 0, firstY = 0;
};

inline PixelDifference pixelDifference(const Surface& a, const Surface& b) {
    PixelDifference d;
    size_t first = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i] && d.count++ == 0) first = i;
    if (a.width > 0)
        d.firstX = int(first % size_t(a.width)), d.firstY = int(first / size_t(a.width));
    return d;
}
