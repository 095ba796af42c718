// What pens and brushes paint: span and pixel stores with a raster operation. Internal to
// the rasterizer; never included outside raster/.
#pragma once

#include "raster/gdi.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <utility>

namespace gdi {

// A colour source with its raster operation: a solid colour, or an 8 x 8 two-colour
// pattern aligned to the surface origin. Built from the device context at draw time, so a
// pattern takes the text and background colours current when the shape is drawn.
struct Paint {
    RasterOp rop = RasterOp::copy;
    bool patterned = false;
    // Row r holds the colours of pattern row r for x mod 8 = 0..7, then the same eight again,
    // so any 8 consecutive pixels starting at phase p are row[p .. p + 7]. A solid paint sets
    // only rows[0][0].
    uint32_t rows[8][16];
};

// The pen's paint (solid pen colour). Meaningless for a null pen.
void penPaint(const DeviceContext& dc, Paint& paint);

// The brush's paint: solid colour, or pattern with 0 bits in the text colour and 1 bits in
// the background colour. Meaningless for a null brush.
void brushPaint(const DeviceContext& dc, Paint& paint);

// ---- Block stores ----------------------------------------------------------------------

// Four pixels in one 16-byte register (SSE2 on every x86-64, NEON elsewhere). The compiler
// does not vectorise plain loops at -O2, so the span routines say it themselves.
using Quad = uint32_t __attribute__((vector_size(16)));

inline Quad load(const uint32_t* p) {
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}

inline void store(uint32_t* p, Quad q) {
    std::memcpy(p, &q, sizeof q);
}

inline Quad splat(uint32_t c) {
    return Quad{c, c, c, c};
}

// Where the k-th of the four closing blocks of an N-pixel run (N >= 4) starts: the last
// sixteen pixels, or all of a shorter run, with blocks overlapping rather than a loop of
// unpredictable length for the short runs of small shapes.
inline size_t closingBlock(size_t n, size_t k) {
    return size_t(std::max<ptrdiff_t>(0, ptrdiff_t(n) - 16 + ptrdiff_t(4 * k)));
}

// Runs from this length on are stored by the C library.
inline constexpr size_t wideFillFrom = 32;

// Stores COLOUR in N consecutive pixels at memset speed. Inline, so that span loops keep
// their state in registers.
inline void fillPixels(uint32_t* dst, size_t n, uint32_t colour) {
    // Long runs go to the C library's wide-character fill, which picks the widest stores the
    // processor has at run time (the binary itself is built for plain x86-64). Measured
    // (bench_gdi_fill, spans): from about 32 pixels on its call costs less than it gains; the
    // short spans of small shapes stay with the inline stores.
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
        if (n >= wideFillFrom) {
            std::wmemset(reinterpret_cast<wchar_t*>(dst), wchar_t(colour), n);
            return;
        }
    }
    if (n < 4) {
        // 1 to 3 pixels without a loop: the first, middle and last cover them.
        if (n) dst[0] = dst[n >> 1] = dst[n - 1] = colour;
        return;
    }
    const Quad c = splat(colour);
    size_t i = 0;
    for (; i + 16 < n; i += 16)
        for (size_t k = 0; k < 16; k += 4)
            store(dst + i + k, c);
#pragma GCC unroll 4
    for (size_t k = 0; k < 4; ++k)
        store(dst + closingBlock(n, k), c);
}

// The store loops of polygon rows between two edges in a solid copy: plain 16-byte stores
// with the C library's fill for long runs (any processor), or 32-byte AVX2 stores inline in
// the row loop (x86-64 processors that have them), or those with the spans of up to 16
// pixels in masked AVX-512 stores (processors that have AVX-512 VL).
enum class RowStores { plain, avx2, avx512 };

// Whether this processor runs the loops of STORES.
bool canRunRowStores(RowStores stores);

// The loops polygon rows use: the widest this processor runs, chosen once at start-up. Tests
// and benchmarks may set another that canRunRowStores allows, while no other thread draws.
extern RowStores rowStores;

// Whether polygons that are monotone in y take the fill that follows their two sides
// directly (the same pixels as the general fill). Tests and benchmarks may clear it to
// compare, while no other thread draws.
extern bool monotonePath;

// Stores COLOUR in the N pixels at DST at memset speed however large the block (a whole
// surface too).
void fillBlock(uint32_t* dst, size_t n, uint32_t colour);

// The rows a drawing call of DC may change: its clip rows within its target (none when
// top >= bottom).
struct Rows {
    int top, bottom;
};
inline Rows clipRows(const DeviceContext& dc) {
    return Rows{std::max(dc.clipTop, 0), std::min(dc.clipBottom, dc.target->height)};
}

// ---- Coverage ---------------------------------------------------------------------------

// Whether DC's cover mask applies to its target: set, and sized for it. A mask of another
// size is ignored, so that no call reads or writes beyond its rows.
inline bool coverApplies(const DeviceContext& dc) {
    return dc.cover && dc.target && dc.cover->width == dc.target->width &&
           dc.cover->height == dc.target->height;
}

// The words of row Y of MASK.
inline uint64_t* coverRow(CoverMask& mask, int y) {
    return mask.bits.data() + size_t(y) * size_t(mask.stride);
}

// N bits of a mask word from bit B on (1 <= N, B + N <= 64).
inline uint64_t bitRange(int b, int n) {
    return (n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << b;
}

// Covers pixels x0 .. x0 + n - 1 of the mask row ROW and calls RUN(x, len) for each stretch
// of them that was uncovered, left to right; a stretch runs on across words.
template <class Run> inline void coverSpan(uint64_t* row, int x0, int n, Run run) {
    int start = 0, length = 0; // the stretch gathered so far
    for (int x = x0, end = x0 + n; x < end;) {
        const int w = x >> 6, b = x & 63, len = std::min(64 - b, end - x);
        const uint64_t wanted = bitRange(b, len);
        uint64_t open = ~row[w] & wanted;
        row[w] |= wanted;
        while (open) {
            const int s = std::countr_zero(open), l = std::countr_one(open >> s);
            const int px = (w << 6) + s;
            if (length && start + length == px) {
                length += l;
            } else {
                if (length) run(start, length);
                start = px, length = l;
            }
            open &= ~bitRange(s, l);
        }
        x += len;
    }
    if (length) run(start, length);
}

// The 64 mask bits of row Y from pixel X on, for X below the width: read from the byte that
// holds pixel X's bit (the bits of a row run on from word to word in the bytes of a
// little-endian processor), so the low bits from bit X & 7 on are pixels X, X + 1, ...; a
// row's spare word keeps the read inside the row. For boxes of up to 57 pixels.
inline const uint8_t* coverBytes(const CoverMask& mask, int y, int x) {
    return reinterpret_cast<const uint8_t*>(mask.bits.data() + size_t(y) * size_t(mask.stride)) +
           (x >> 3);
}

// boxCovered for a box already clipped to MASK and not empty.
inline bool clippedBoxCovered(const CoverMask& mask, int x0, int y0, int x1, int y1) {
    if constexpr (std::endian::native == std::endian::little)
        if (x1 - x0 <= 57) // narrow, as most boxes are: one unaligned read a row
            return narrowBoxCovered(coverBytes(mask, y0, x0),
                                    size_t(mask.stride) * sizeof(uint64_t), x0, y0, x1, y1);
    return wideBoxCovered(mask, x0, y0, x1, y1);
}

// boxCovered for DC, whose cover mask applies.
inline bool coveredIn(const DeviceContext& dc, int x0, int y0, int x1, int y1) {
    const Rows rows = clipRows(dc);
    x0 = std::max(x0, 0), x1 = std::min(x1, dc.target->width);
    y0 = std::max(y0, rows.top), y1 = std::min(y1, rows.bottom);
    return x0 >= x1 || y0 >= y1 || clippedBoxCovered(*dc.cover, x0, y0, x1, y1);
}

// Whether the interior of the polygon with those vertices is wholly covered in DC's cover
// mask (which applies): the interior lies in the box of the vertices, its right column and
// bottom row left out.
inline bool interiorCovered(const DeviceContext& dc, const int16_t* xs, const int16_t* ys,
                            int count) {
    int left = xs[0], right = xs[0], top = ys[0], bottom = ys[0];
    for (int i = 1; i < count; ++i) {
        left = std::min<int>(left, xs[i]), right = std::max<int>(right, xs[i]);
        top = std::min<int>(top, ys[i]), bottom = std::max<int>(bottom, ys[i]);
    }
    return coveredIn(dc, left, top, right, bottom);
}

// paintSpan on the pixels of the span that MASK leaves uncovered, covering them.
void paintUncoveredSpan(Surface& surface, const Paint& paint, CoverMask& mask, int y, int x0,
                        int x1);

// Fills the box from (x0, y0) up to but not including (x1, y1) with COLOUR, clipped to the
// surface and to ROWS first.
inline void fillBox(Surface& surface, Rows rows, long long x0, long long y0, long long x1,
                    long long y1, uint32_t colour) {
    x0 = std::max(x0, 0LL), y0 = std::max(y0, (long long)rows.top);
    x1 = std::min(x1, (long long)surface.width), y1 = std::min(y1, (long long)rows.bottom);
    for (long long y = y0; x0 < x1 && y < y1; ++y)
        fillPixels(&surface.pixels[size_t(y) * surface.width + size_t(x0)], size_t(x1 - x0),
                   colour);
}

// Paints pixels x0 .. x1 - 1 of row y. The caller has clipped: 0 <= y < height,
// 0 <= x0 < x1 <= width. Runs at block-store speed for all three raster operations.
void paintSpan(Surface& surface, const Paint& paint, int y, int x0, int x1);

// The store routine of a paint, for loops that paint many spans: ROUTINE(dst, n, src)
// paints the n pixels at dst, with src = spanSource(paint, y, x0) for a span starting at
// pixel (x0, y).
using SpanRoutine = void (*)(uint32_t* dst, int n, const uint32_t* src);
SpanRoutine spanRoutineFor(const Paint& paint);
inline const uint32_t* spanSource(const Paint& paint, int y, int x0) {
    return paint.patterned ? &paint.rows[y & 7][x0 & 7] : paint.rows[0];
}

// Clips the span x0 .. x1 - 1 of row y (any 64-bit values) to the surface, then paints it.
void paintClippedSpan(Surface& surface, const Paint& paint, long long y, long long x0,
                      long long x1);

// The raster operations: how a stored pixel (or block of pixels) takes a colour. Every loop
// that paints by operation is built once per operation from this one list, so a new operation
// is one more RasterOp (and rasterOpCount) and one more case here.
template <RasterOp rop, class T> inline T combine(T pixel, T colour) {
    if constexpr (rop == RasterOp::copy) {
        return colour;
    } else if constexpr (rop == RasterOp::merge) {
        return pixel | colour;
    } else {
        static_assert(rop == RasterOp::mask);
        return pixel & colour;
    }
}

// Calls ROUTINE(std::integral_constant<RasterOp, ROP>{}), so that ROUTINE runs its loop built
// for that one operation. Inline, and a jump table, as the switches it replaces were.
template <class Routine>
[[gnu::always_inline]] inline void withRasterOp(RasterOp rop, Routine&& routine) {
    static_assert(rasterOpCount == 3, "one case per operation");
    switch (rop) {
    case RasterOp::copy:
        return routine(std::integral_constant<RasterOp, RasterOp::copy>{});
    case RasterOp::merge:
        return routine(std::integral_constant<RasterOp, RasterOp::merge>{});
    case RasterOp::mask:
        return routine(std::integral_constant<RasterOp, RasterOp::mask>{});
    }
}

// One pixel with the raster operation; the caller has clipped.
template <RasterOp rop> inline void paintPixel(uint32_t& pixel, uint32_t colour) {
    pixel = combine<rop>(pixel, colour);
}

// A width-1 line from (x0, y0) to (x1, y1) without its end pixel, clipped to the surface and
// to ROWS, in COLOUR with the raster operation ROP; under COVER when it is set (a mask sized
// for the surface). Exact for any 32-bit coordinates.
void drawLine(Surface& surface, Rows rows, RasterOp rop, uint32_t colour, long long x0,
              long long y0, long long x1, long long y1, CoverMask* cover = nullptr);
// The same in the solid colour of PAINT (row 0).
inline void drawLine(Surface& surface, Rows rows, const Paint& paint, long long x0, long long y0,
                     long long x1, long long y1, CoverMask* cover = nullptr) {
    drawLine(surface, rows, paint.rop, paint.rows[0][0], x0, y0, x1, y1, cover);
}

// Room in the calling thread's polygon and ellipse scratch (prepareDrawingThread).
void preparePolygonScratch();
void prepareEllipseScratch();

// Rounding divisions for a positive divisor.
inline long long floorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline long long ceilDiv(long long a, long long b) {
    return -floorDiv(-a, b);
}

} // namespace gdi
