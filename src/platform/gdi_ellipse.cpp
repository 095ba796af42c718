// Ellipse: the pixel set of the box given row by row by integer insets, filled with the
// brush, then its boundary pixels painted with the pen.
#include "platform/gdi_paint.h"

#include <algorithm>
#include <vector>

namespace gdi {

namespace {

// inset[y] for rows y = h div 2 .. h - 1 of the current box; reused by every call.
thread_local std::vector<long long> insets; // one per thread drawing a band

// Runs the integer inset procedure for a box of W x H pixels (both >= 3), in 64 bits.
// Rows the procedure does not reach (very tall, narrow boxes) get the largest inset that
// still leaves the centre column(s), so such a box ends in a point instead of a gap.
void computeInsets(long long w, long long h) {
    const long long a = w - 1, b = h - 1;
    insets.assign(size_t(h) + 2, -1);
    long long ex = 4 * b * b * (1 - a), ey = 4 * a * a * (1 + b % 2);
    long long err = ex + ey + a * a * (b % 2);
    long long x = 0, y = h / 2;
    insets[size_t(y)] = 0;
    while (x <= w / 2) {
        const long long e2 = 2 * err;
        if (e2 >= ex) x += 1, ex += 8 * b * b, err += ex;
        if (e2 <= ey) {
            y += 1, ey += 8 * a * a, err += ey;
            if (y < h) insets[size_t(y)] = x;
        }
        if (y >= h) break;
    }
    for (long long i = h / 2; i < h; ++i)
        if (insets[size_t(i)] < 0) insets[size_t(i)] = (w - 1) / 2;
}

// The columns l .. r that row i (relative to the box top) of the set covers; l > r when the
// row is empty or outside the box.
void rowSpan(long long left, long long right, long long h, long long i, long long& l,
             long long& r) {
    if (i < 0 || i >= h) {
        l = 1, r = 0;
        return;
    }
    const long long s = insets[size_t(i >= h / 2 ? i : h - 1 - i)];
    l = left + s, r = right - 1 - s;
}

// Paints the boundary pixels of row i with the pen: those whose left, right, upper or lower
// neighbour is outside the set. All rows share one centre, so the boundary is a run at each
// end of the row, as long as the run that the upper and lower rows leave uncovered.
void paintBoundaryRow(Surface& surface, const Paint& pen, long long left, long long right,
                      long long top, long long h, long long i) {
    long long l, r;
    rowSpan(left, right, h, i, l, r);
    if (l > r) return;
    long long runEnd = l;
    for (long long j : {i - 1, i + 1}) {
        long long nl, nr;
        rowSpan(left, right, h, j, nl, nr);
        runEnd = std::max(runEnd, nl > nr ? r : nl - 1);
    }
    const long long mirror = r - (runEnd - l);
    if (runEnd + 1 >= mirror) {
        paintClippedSpan(surface, pen, top + i, l, r + 1);
        return;
    }
    paintClippedSpan(surface, pen, top + i, l, runEnd + 1);
    paintClippedSpan(surface, pen, top + i, mirror, r + 1);
}

// A box of width or height 1 or 2: the pen paints the whole box (nothing for 1 x 1); with
// a null pen the brush paints all but the last column and row.
void thinEllipse(DeviceContext& dc, long long left, long long top, long long w, long long h) {
    Surface& surface = *dc.target;
    Paint paint;
    long long pw = w, ph = h;
    if (dc.penStyle != PenStyle::null) {
        if (w == 1 && h == 1) return;
        penPaint(dc, paint);
    } else {
        if (dc.brushKind == BrushKind::null) return;
        brushPaint(dc, paint);
        pw = w - 1, ph = h - 1;
    }
    const Rows rows = clipRows(dc);
    const long long y0 = std::max(top, (long long)rows.top),
                    y1 = std::min(top + ph, (long long)rows.bottom);
    for (long long y = y0; y < y1; ++y)
        paintClippedSpan(surface, paint, y, left, left + pw);
}

} // namespace

void prepareEllipseScratch() {
    insets.reserve(4096 + 2);
}

} // namespace gdi

void ellipse(DeviceContext& dc, int left, int top, int right, int bottom) {
    if (!dc.target) return;
    const long long l = std::min(left, right), r = std::max(left, right);
    const long long t = std::min(top, bottom), b = std::max(top, bottom);
    const long long w = r - l, h = b - t;
    if (w == 0 || h == 0) return;
    if (w <= 2 || h <= 2) return gdi::thinEllipse(dc, l, t, w, h);
    const bool pen = dc.penStyle != PenStyle::null, brush = dc.brushKind != BrushKind::null;
    if (!pen && !brush) return;
    Surface& surface = *dc.target;
    const gdi::Rows rows = gdi::clipRows(dc);
    const long long i0 = std::max(0LL, rows.top - t), i1 = std::min(h, rows.bottom - t);
    if (i0 >= i1 || r <= 0 || l >= surface.width) return;
    gdi::computeInsets(w, h);
    gdi::Paint paint;
    if (brush) {
        gdi::brushPaint(dc, paint);
        for (long long i = i0; i < i1; ++i) {
            long long sl, sr;
            gdi::rowSpan(l, r, h, i, sl, sr);
            if (sl <= sr) gdi::paintClippedSpan(surface, paint, t + i, sl, sr + 1);
        }
    }
    if (pen) {
        gdi::penPaint(dc, paint);
        for (long long i = i0; i < i1; ++i)
            gdi::paintBoundaryRow(surface, paint, l, r, t, h, i);
    }
}
