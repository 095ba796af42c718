// Width-1 lines: the pixel nearest the ideal path on every step of the major axis, ties to
// the smaller coordinate, end pixel left out; clipped by step range before the loop.
#include "raster/gdi_paint.h"

#include <algorithm>
#include <cstddef>

namespace gdi {

namespace {

using Wide = __int128; // 2 k d overflows 64 bits for 32-bit coordinates

// Floor and remainder of NUM / DEN for DEN > 0; the remainder is in 0 .. DEN - 1.
void floorDivide(Wide num, long long den, long long& quotient, long long& remainder) {
    Wide q = num / den, r = num % den;
    if (r < 0) --q, r += den;
    quotient = (long long)q;
    remainder = (long long)r;
}

// The minor-axis offset of step k: the integer nearest to k * d / q (q >= |d|), the smaller
// one on a tie, i.e. ceil((2 k d - q) / 2q).
long long minorOffset(long long k, long long d, long long q) {
    long long f, r;
    floorDivide(Wide(2) * k * d - q, 2 * q, f, r);
    return f + (r != 0);
}

// The first k in lo .. hi where PRED holds (PRED false then true along k); hi + 1 if none.
template <class Pred> long long firstWhere(long long lo, long long hi, Pred pred) {
    while (lo <= hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

// Steps of a line along its major axis A (a0 + k * sa, k = kLo .. kHi), with the minor axis B
// at b0 + minorOffset(k, d, q). STRIDE_A and STRIDE_B are the pixel-index strides of one unit
// of A and B. After at most one division at the start this is the plain Bresenham loop: with
// x = 2 k d - q and the minor offset m = ceil(x / 2q), the error e = 2q m - x stays in
// 0 .. 2q - 1; a step adds 2d to x, so e falls by 2d, and where it falls below 0 the minor
// offset moves on by one. A falling line (d < 0) runs the same loop on 2q - 1 - e with 2|d|
// and the minor stride reversed.
template <class Put>
void runSteps(uint32_t* pixels, long long start, long long strideA, long long strideB,
              long long kLo, long long kHi, long long d, long long q, Put put) {
    const long long den = 2 * q;
    long long f, r;
    if (kLo == 0) {
        // A line that starts on the surface: -q / 2q is -1 remainder q, no division.
        f = -1, r = q;
    } else if (q < (1LL << 30)) {
        // 2 k d stays far inside 64 bits: no wide division.
        const long long num = 2 * kLo * d - q;
        f = num / den, r = num % den;
        if (r < 0) --f, r += den;
    } else {
        floorDivide(Wide(2) * kLo * d - q, den, f, r);
    }
    const long long minor = f + (r != 0);
    long long e = r != 0 ? den - r : 0;
    long long rise = 2 * d, stepB = strideB;
    if (d < 0) e = den - 1 - e, rise = -rise, stepB = -strideB;
    uint32_t* p = pixels + start + kLo * strideA + minor * strideB;
    // Branch-free: on a slanted line whether the minor axis moves is as good as random, and a
    // mispredicted branch each few pixels costs more than the masks.
    for (long long k = kLo; k <= kHi; ++k) {
        put(p);
        e -= rise;
        const long long moves = e >> 63; // all ones when the minor offset moves on
        e += den & moves;
        p += strideA + (stepB & moves);
    }
}

// A line with both ends on the surface and inside ROWS, the common case: every pixel it
// paints lies between its ends, so there is nothing to clip, and the error starts without a
// division (step 0 sits on the start, e = q). Narrow arithmetic throughout. The compiler
// makes the minor step a branch here, which measures faster than the masks of the clipped
// loop. Out of line: inlined into lineTo it measured no faster (bench_gdi_lines).
template <class Put>
[[gnu::noinline]] void runInside(uint32_t* pixels, int w, int x0, int y0, int x1, int y1, Put put) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx > ady;
    const int q = xMajor ? adx : ady, d = xMajor ? dy : dx;
    const ptrdiff_t strideA = xMajor ? (dx > 0 ? 1 : -1) : (dy > 0 ? ptrdiff_t(w) : -ptrdiff_t(w));
    const ptrdiff_t strideB = xMajor ? (d < 0 ? -ptrdiff_t(w) : ptrdiff_t(w)) : (d < 0 ? -1 : 1);
    const int den = 2 * q, rise = d < 0 ? -2 * d : 2 * d;
    const ptrdiff_t strideBoth = strideA + strideB;
    int e = d < 0 ? q - 1 : q;
    uint32_t* p = pixels + ptrdiff_t(y0) * w + x0;
    for (int k = q; k != 0; --k) {
        put(p);
        const int next = e - rise;
        const int wrapped = next + den;
        p += next < 0 ? strideBoth : strideA;
        e = next < 0 ? wrapped : next;
    }
}

// How a line paints the pixel at P: with the raster operation ROP.
template <RasterOp rop> struct PutPixel {
    uint32_t colour;
    void operator()(uint32_t* p) const { paintPixel<rop>(*p, colour); }
};

// The same under a cover mask: only a pixel not yet covered, which it covers. The pixel's
// row is found from its index by a multiply with the row length's inverse, mended by one
// row where it rounded across a row's end: a division a pixel made lines under the mask
// several times slower than without.
template <RasterOp rop> struct PutUncovered {
    uint32_t colour;
    const uint32_t* pixels;
    int width;
    CoverMask* cover;
    double inverseWidth = 1.0 / width;
    void operator()(uint32_t* p) const {
        const ptrdiff_t at = p - pixels;
        ptrdiff_t y = ptrdiff_t(double(at) * inverseWidth), x = at - y * width;
        if (x < 0) --y, x += width;
        if (x >= width) ++y, x -= width;
        uint64_t& word = coverRow(*cover, int(y))[x >> 6];
        const uint64_t bit = uint64_t(1) << (x & 63);
        // Without a branch on the bit, which lines crossing the planes make unforeseeable;
        // a covered pixel gets its own value back (only this thread paints these rows).
        const bool covered = (word & bit) != 0;
        word |= bit;
        uint32_t painted = *p;
        paintPixel<rop>(painted, colour);
        *p = covered ? *p : painted;
    }
};

// Calls RUN(put) with the pixel painter for ROP, under COVER when it is set.
template <class Run>
[[gnu::always_inline]] inline void withPainter(RasterOp rop, uint32_t colour, Surface& surface,
                                               CoverMask* cover, Run run) {
    withRasterOp(rop, [&](auto op) {
        if (cover)
            run(PutUncovered<op()>{colour, surface.pixels.data(), surface.width, cover});
        else
            run(PutPixel<op()>{colour});
    });
}

void drawClippedLine(Surface& surface, Rows rows, RasterOp rop, uint32_t colour, long long x0,
                     long long y0, long long x1, long long y1, CoverMask* cover);

// Both entries, inlined into each: lineTo then draws the common line without a further call
// or arguments on the stack.
[[gnu::always_inline]] inline void drawAnyLine(Surface& surface, Rows rows, RasterOp rop,
                                               uint32_t colour, long long x0, long long y0,
                                               long long x1, long long y1, CoverMask* cover) {
    const unsigned long long width = unsigned(surface.width);
    const unsigned long long top = unsigned(rows.top), height = unsigned(rows.bottom - rows.top);
    if ((unsigned long long)x0 < width && (unsigned long long)x1 < width &&
        (unsigned long long)y0 - top < height && (unsigned long long)y1 - top < height &&
        rows.top >= 0 && rows.top < rows.bottom) {
        uint32_t* pixels = surface.pixels.data();
        const int w32 = surface.width;
        withPainter(rop, colour, surface, cover, [&](auto put) {
            runInside(pixels, w32, int(x0), int(y0), int(x1), int(y1), put);
        });
        return;
    }
    drawClippedLine(surface, rows, rop, colour, x0, y0, x1, y1, cover);
}

} // namespace

void drawLine(Surface& surface, Rows rows, RasterOp rop, uint32_t colour, long long x0,
              long long y0, long long x1, long long y1, CoverMask* cover) {
    drawAnyLine(surface, rows, rop, colour, x0, y0, x1, y1, cover);
}

namespace {

// Any other line: its steps clipped to the surface and to ROWS first. Kept out of drawLine,
// so that the common line does not pay for this one's registers and stack.
[[gnu::noinline]] void drawClippedLine(Surface& surface, Rows rows, RasterOp rop, uint32_t colour,
                                       long long x0, long long y0, long long x1, long long y1,
                                       CoverMask* cover) {
    const long long dx = x1 - x0, dy = y1 - y0;
    if ((dx == 0 && dy == 0) || surface.width == 0 || rows.top >= rows.bottom) return;
    const bool xMajor = std::llabs(dx) > std::llabs(dy);
    // Major axis A, minor axis B, each with the range of its coordinate that may be painted.
    const long long a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    const long long da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const long long xHi = surface.width - 1, yLo = rows.top, yHi = rows.bottom - 1;
    const long long aLo = xMajor ? 0 : yLo, aHi = xMajor ? xHi : yHi;
    const long long bLo = xMajor ? yLo : 0, bHi = xMajor ? yHi : xHi;
    const long long q = std::llabs(da), sa = da > 0 ? 1 : -1;

    // Steps whose major coordinate is in range.
    long long kLo = sa > 0 ? aLo - a0 : a0 - aHi;
    long long kHi = sa > 0 ? aHi - a0 : a0 - aLo;
    kLo = std::max(kLo, 0LL);
    kHi = std::min(kHi, q - 1);
    if (kLo > kHi) return;
    // Steps whose minor coordinate is in range; the minor coordinate is monotonic in k and
    // stays between b0 and b0 + db, so a line inside the range needs no search.
    if (std::min(b0, b0 + db) < bLo || std::max(b0, b0 + db) > bHi) {
        auto minorAt = [&](long long k) { return b0 + minorOffset(k, db, q); };
        if (db >= 0) {
            kLo = firstWhere(kLo, kHi, [&](long long k) { return minorAt(k) >= bLo; });
            kHi = firstWhere(kLo, kHi, [&](long long k) { return minorAt(k) > bHi; }) - 1;
        } else {
            kLo = firstWhere(kLo, kHi, [&](long long k) { return minorAt(k) <= bHi; });
            kHi = firstWhere(kLo, kHi, [&](long long k) { return minorAt(k) < bLo; }) - 1;
        }
        if (kLo > kHi) return;
    }

    const long long w = surface.width;
    const long long strideA = xMajor ? sa : sa * w, strideB = xMajor ? w : 1;
    const long long start = xMajor ? b0 * w + a0 : a0 * w + b0;
    uint32_t* pixels = surface.pixels.data();
    withPainter(rop, colour, surface, cover,
                [&](auto put) { runSteps(pixels, start, strideA, strideB, kLo, kHi, db, q, put); });
}

} // namespace

} // namespace gdi

void lineTo(DeviceContext& dc, int x, int y) {
    if (dc.target && dc.penStyle != PenStyle::null)
        gdi::drawAnyLine(*dc.target, gdi::clipRows(dc), dc.rop, packRgb(dc.penColour), dc.currentX,
                         dc.currentY, x, y, gdi::coverApplies(dc) ? dc.cover : nullptr);
    dc.currentX = x;
    dc.currentY = y;
}
