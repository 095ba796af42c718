// What pens and brushes paint: span and pixel stores with a raster operation. Internal to
// the rasterizer; never included outside platform/.
#pragma once

#include "platform/gdi.h"

#include <cstdint>

namespace gdi {

// A colour source with its raster operation: a solid colour, or an 8 x 8 two-colour
// pattern aligned to the surface origin. Built from the device context at draw time, so a
// pattern takes the text and background colours current when the shape is drawn.
struct Paint {
    RasterOp rop = RasterOp::copy;
    bool patterned = false;
    // Row r holds the colours of pattern row r for x mod 8 = 0..7, then the same eight again,
    // so any 8 consecutive pixels starting at phase p are row[p .. p + 7]. A solid paint fills
    // only row 0.
    uint32_t rows[8][16];
};

// The pen's paint (solid pen colour). Meaningless for a null pen.
void penPaint(const DeviceContext& dc, Paint& paint);

// The brush's paint: solid colour, or pattern with 0 bits in the text colour and 1 bits in
// the background colour. Meaningless for a null brush.
void brushPaint(const DeviceContext& dc, Paint& paint);

// Paints pixels x0 .. x1 - 1 of row y. The caller has clipped: 0 <= y < height,
// 0 <= x0 < x1 <= width. Runs at block-store speed for all three raster operations.
void paintSpan(Surface& surface, const Paint& paint, int y, int x0, int x1);

// Clips the span x0 .. x1 - 1 of row y (any 64-bit values) to the surface, then paints it.
void paintClippedSpan(Surface& surface, const Paint& paint, long long y, long long x0,
                      long long x1);

// One pixel with the raster operation; the caller has clipped.
inline void paintPixel(uint32_t& pixel, RasterOp rop, uint32_t colour) {
    switch (rop) {
    case RasterOp::copy:
        pixel = colour;
        break;
    case RasterOp::merge:
        pixel |= colour;
        break;
    case RasterOp::mask:
        pixel &= colour;
        break;
    }
}

// A width-1 line from (x0, y0) to (x1, y1) without its end pixel, clipped to the surface,
// in the solid colour of PAINT (row 0). Exact for any 32-bit coordinates.
void drawLine(Surface& surface, const Paint& paint, long long x0, long long y0, long long x1,
              long long y1);

// Rounding divisions for a positive divisor.
inline long long floorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline long long ceilDiv(long long a, long long b) {
    return -floorDiv(-a, b);
}

} // namespace gdi
