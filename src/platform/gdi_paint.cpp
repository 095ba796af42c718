// Span stores for solid and pattern paints, dispatched by raster operation and paint kind.
#include "platform/gdi_paint.h"

#include <algorithm>
#include <cstring>

namespace gdi {

void penPaint(const DeviceContext& dc, Paint& paint) {
    paint.rop = dc.rop;
    paint.patterned = false;
    std::fill_n(paint.rows[0], 16, packRgb(dc.penColour));
}

void brushPaint(const DeviceContext& dc, Paint& paint) {
    paint.rop = dc.rop;
    paint.patterned = dc.brushKind == BrushKind::pattern;
    if (!paint.patterned) {
        std::fill_n(paint.rows[0], 16, packRgb(dc.brushColour));
        return;
    }
    const uint32_t zero = packRgb(dc.textColour), one = packRgb(dc.bkColour);
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 16; ++i)
            paint.rows[r][i] = (dc.brushPattern[r] >> (7 - (i & 7))) & 1 ? one : zero;
}

namespace {

// Each routine stores N pixels at DST from SRC, where SRC[0..7] are the colours of the
// first eight pixels (the pattern at the span's phase; solid routines read SRC[0] only).

void copySolid(uint32_t* dst, int n, const uint32_t* src) {
    std::fill_n(dst, n, src[0]);
}

void mergeSolid(uint32_t* dst, int n, const uint32_t* src) {
    const uint32_t c = src[0];
    for (int i = 0; i < n; ++i)
        dst[i] |= c;
}

void maskSolid(uint32_t* dst, int n, const uint32_t* src) {
    const uint32_t c = src[0];
    for (int i = 0; i < n; ++i)
        dst[i] &= c;
}

void copyPattern(uint32_t* dst, int n, const uint32_t* src) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        std::memcpy(dst + i, src, 8 * sizeof(uint32_t));
    std::memcpy(dst + i, src, size_t(n - i) * sizeof(uint32_t));
}

void mergePattern(uint32_t* dst, int n, const uint32_t* src) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            dst[i + j] |= src[j];
    for (int j = 0; i + j < n; ++j)
        dst[i + j] |= src[j];
}

void maskPattern(uint32_t* dst, int n, const uint32_t* src) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            dst[i + j] &= src[j];
    for (int j = 0; i + j < n; ++j)
        dst[i + j] &= src[j];
}

using SpanRoutine = void (*)(uint32_t*, int, const uint32_t*);

// Indexed by raster operation, then by paint kind (solid, pattern).
const SpanRoutine spanRoutines[3][2] = {
    {copySolid, copyPattern},
    {mergeSolid, mergePattern},
    {maskSolid, maskPattern},
};

} // namespace

void paintSpan(Surface& surface, const Paint& paint, int y, int x0, int x1) {
    uint32_t* dst = surface.pixels.data() + size_t(y) * surface.width + x0;
    const uint32_t* src = paint.patterned ? &paint.rows[y & 7][x0 & 7] : paint.rows[0];
    spanRoutines[int(paint.rop)][paint.patterned](dst, x1 - x0, src);
}

void paintClippedSpan(Surface& surface, const Paint& paint, long long y, long long x0,
                      long long x1) {
    if (y < 0 || y >= surface.height) return;
    x0 = std::max(x0, 0LL);
    x1 = std::min(x1, (long long)surface.width);
    if (x0 < x1) paintSpan(surface, paint, int(y), int(x0), int(x1));
}

} // namespace gdi
