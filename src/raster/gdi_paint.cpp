// Span stores for solid and pattern paints, dispatched by raster operation and paint kind.
#include "raster/gdi_paint.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <cwchar>

namespace gdi {

namespace {

// Combines N >= 4 pixels with a solid colour: sixteen a step, then the closing blocks. Each
// closing block reads all its pixels before any is stored, so a pixel that two blocks cover
// gets the same value twice (copy, OR and AND all allow that).
template <class Op> void combineSolid(uint32_t* dst, size_t n, uint32_t colour, Op op) {
    const Quad c = splat(colour);
    size_t i = 0;
    for (; i + 16 < n; i += 16)
        for (size_t k = 0; k < 16; k += 4)
            store(dst + i + k, op(load(dst + i + k), c));
    Quad q[4];
    for (size_t k = 0; k < 4; ++k)
        q[k] = op(load(dst + closingBlock(n, k)), c);
    for (size_t k = 0; k < 4; ++k)
        store(dst + closingBlock(n, k), q[k]);
}

// Each routine stores N pixels at DST from SRC, where SRC[0..7] are the colours of the
// first eight pixels (the pattern at the span's phase; solid routines read SRC[0] only).

template <RasterOp rop> void solidSpan(uint32_t* dst, int n, const uint32_t* src) {
    if constexpr (rop == RasterOp::copy) {
        fillPixels(dst, size_t(n), src[0]);
    } else {
        if (n < 4) {
            for (int i = 0; i < n; ++i)
                paintPixel<rop>(dst[i], src[0]);
            return;
        }
        combineSolid(dst, size_t(n), src[0], [](Quad a, Quad b) { return combine<rop>(a, b); });
    }
}

// Patterns: eight pixels (two blocks) a step, then the rest one by one.
template <RasterOp rop> void patternSpan(uint32_t* dst, int n, const uint32_t* src) {
    const Quad a = load(src), b = load(src + 4);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        store(dst + i, combine<rop>(load(dst + i), a));
        store(dst + i + 4, combine<rop>(load(dst + i + 4), b));
    }
    for (int j = 0; i < n; ++i, ++j)
        paintPixel<rop>(dst[i], src[j]);
}

// Indexed by raster operation, then by paint kind (solid, pattern).
struct SpanRoutines {
    SpanRoutine byKind[2];
};
template <int... op>
constexpr std::array<SpanRoutines, rasterOpCount> spanTable(std::integer_sequence<int, op...>) {
    return {SpanRoutines{solidSpan<RasterOp(op)>, patternSpan<RasterOp(op)>}...};
}
constexpr std::array<SpanRoutines, rasterOpCount> spanRoutines =
    spanTable(std::make_integer_sequence<int, rasterOpCount>{});

} // namespace

void penPaint(const DeviceContext& dc, Paint& paint) {
    paint.rop = dc.rop;
    paint.patterned = false;
    paint.rows[0][0] = packRgb(dc.penColour);
}

void brushPaint(const DeviceContext& dc, Paint& paint) {
    paint.rop = dc.rop;
    paint.patterned = dc.brushKind == BrushKind::pattern;
    if (!paint.patterned) {
        paint.rows[0][0] = packRgb(dc.brushColour);
        return;
    }
    const uint32_t zero = packRgb(dc.textColour), one = packRgb(dc.bkColour);
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 16; ++i)
            paint.rows[r][i] = (dc.brushPattern[r] >> (7 - (i & 7))) & 1 ? one : zero;
}

SpanRoutine spanRoutineFor(const Paint& paint) {
    return spanRoutines[int(paint.rop)].byKind[paint.patterned];
}

void paintSpan(Surface& surface, const Paint& paint, int y, int x0, int x1) {
    uint32_t* dst = surface.pixels.data() + size_t(y) * surface.width + x0;
    spanRoutineFor(paint)(dst, x1 - x0, spanSource(paint, y, x0));
}

void paintClippedSpan(Surface& surface, const Paint& paint, long long y, long long x0,
                      long long x1) {
    if (y < 0 || y >= surface.height) return;
    x0 = std::max(x0, 0LL);
    x1 = std::min(x1, (long long)surface.width);
    if (x0 < x1) paintSpan(surface, paint, int(y), int(x0), int(x1));
}

} // namespace gdi
