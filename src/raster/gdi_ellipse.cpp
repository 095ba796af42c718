// Ellipse: the pixel set of the box given row by row by integer insets, filled with the
// brush, then its boundary pixels painted with the pen. Only the rows on the surface are
// worked out, each from a closed form of the inset procedure, so a disc far larger than the
// surface costs what its visible rows cost.
#include "raster/gdi_paint.h"

#include <algorithm>
#include <vector>

namespace gdi {

namespace {

using Wide = unsigned __int128;

// Whether p * A >= q * B, for 0 < p, q < 2^64 and A, B < 2^127, without a product beyond
// 128 bits: the whole quotients of A / q and B / p decide unless they are equal, and then
// the remainders' products (each below p * q) do.
bool productAtLeast(Wide p, Wide A, Wide q, Wide B) {
    if ((A >> 64) == 0 && (B >> 64) == 0) return p * A >= q * B;
    const Wide alpha = A / q, beta = B / p;
    if (alpha != beta) return alpha > beta;
    return p * (A % q) >= q * (B % p);
}

Wide square(long long v) {
    const Wide m = Wide(v < 0 ? -v : v);
    return m * m;
}

const long long never = 1LL << 40; // beyond any inset of a box below 2^32

// The inset procedure of one box of W x H pixels (both 3 .. 2^32 - 1), a = W - 1, b = H - 1.
// After x column steps and q row steps from the middle row h div 2 its error term is
// F(x + 1, q + 1), where F(x, q) = b²(2x − a)² + a²(2q + b mod 2)² − a²b². Its two tests are
// therefore conditions on (x, q) alone:
//   column step:  b²((2x + 1 − a)² + 1) >= a²(b² − (2q + 2 + b mod 2)²)
//   row step:     b²(2x + 2 − a)² <= a²(b² − (2q + 1 + b mod 2)² − 1)
// Column steps hold for x = 0 .. X(q), row steps from x = T(q) on (over the x the procedure
// reaches), and both bounds grow with q. The row step out of row q happens at
// x = max(X(q − 1) + 1, T(q)) and the inset of row q + 1 is min(that + 1, X(q) + 1); the
// procedure stops once that x passes W div 2, and rows it never reaches take (W − 1) div 2.
// The walk below works these out for rows in increasing order, searching each bound from
// the last one found.
struct InsetWalk {
    long long w, a, b, bOdd;
    Wide a2, b2;
    long long lastX, firstT; // bounds of the columns searched: (a - 1) div 2, (a - 2) div 2
    long long xRow, xBound;  // X(xRow)
    long long tRow, tBound;  // T(tRow)

    InsetWalk(long long width, long long height)
        : w(width), a(width - 1), b(height - 1), bOdd((height - 1) % 2), a2(Wide(a) * Wide(a)),
          b2(Wide(b) * Wide(b)), lastX((a - 1) / 2), firstT((a - 2) / 2), xRow(-1), xBound(-1),
          tRow(-1), tBound(0) {}

    bool columnStep(long long x, long long q) const {
        const Wide v2 = square(2 * q + 2 + bOdd);
        return v2 >= b2 || productAtLeast(b2, square(2 * x + 1 - a) + 1, a2, b2 - v2);
    }
    bool rowStep(long long x, long long q) const {
        const Wide c = square(2 * q + 1 + bOdd) + 1;
        return c <= b2 && productAtLeast(a2, b2 - c, b2, square(2 * x + 2 - a));
    }

    // X(q), for q no smaller than at the last call: the last x of the run of column steps
    // from 0 (-1 when none, `never` when it does not end before the columns run out).
    long long columnBound(long long q) {
        if (q < 0) return -1;
        if (q != xRow && xBound != never) {
            const long long x =
                gallop(xBound, lastX, [&](long long x) { return columnStep(x, q); });
            xBound = x == lastX ? never : x;
        }
        xRow = q;
        return xBound;
    }

    // T(q), for q no smaller than at the last call: the first x with a row step (`never`
    // when there is none).
    long long rowBound(long long q) {
        if (q != tRow && tBound != never && !rowStep(tBound, q)) {
            const long long x = gallop(tBound, firstT, [&](long long x) { return !rowStep(x, q); });
            tBound = x == firstT ? never : x + 1;
        }
        tRow = q;
        return tBound;
    }

    // From LO, where HOLDS is true (or LO = -1), the last x up to END where it still is:
    // doubling steps until it fails, then halving. The bounds move little from row to row,
    // so most rows take one test.
    template <class Test> static long long gallop(long long lo, long long end, Test holds) {
        for (long long step = 1; lo < end; step *= 2) {
            long long hi = std::min(lo + step, end);
            if (!holds(hi)) {
                while (hi - lo > 1) {
                    const long long mid = lo + (hi - lo) / 2;
                    (holds(mid) ? lo : hi) = mid;
                }
                return lo;
            }
            lo = hi;
        }
        return end;
    }

    // The inset of row h div 2 + q; q in increasing order from one call to the next.
    long long inset(long long q) {
        if (q == 0) return 0;
        const long long p = q - 1;
        const long long before = columnBound(p - 1) + 1;
        const long long step = std::max(before, rowBound(p));
        const long long after = columnBound(p) + 1;
        if (step > w / 2) return (w - 1) / 2;
        return std::min(step + 1, after);
    }
};

// The insets of the rows being drawn, by their offset from the middle row: insets[k] is the
// inset of row h div 2 + insetFirst + k. Reused by every call; as long as the rows drawn.
thread_local std::vector<long long> insets; // one per thread drawing a band
thread_local long long insetFirst = 0;

// The inset procedure as it stands, from the middle row to row h div 2 + LAST, in 64 bits
// (enough for sides up to 2^16); fills the insets from row h div 2 + insetFirst on.
void runProcedure(long long w, long long h, long long last) {
    const long long a = w - 1, b = h - 1;
    long long ex = 4 * b * b * (1 - a), ey = 4 * a * a * (1 + b % 2);
    long long err = ex + ey + a * a * (b % 2), x = 0, q = 0;
    std::fill(insets.begin(), insets.end(), (w - 1) / 2);
    if (insetFirst == 0) insets[0] = 0;
    while (x <= w / 2 && q < last) {
        const long long e2 = 2 * err;
        if (e2 >= ex) x += 1, ex += 8 * b * b, err += ex;
        if (e2 <= ey) {
            q += 1, ey += 8 * a * a, err += ey;
            if (q >= insetFirst) insets[size_t(q - insetFirst)] = x;
        }
    }
}

// Works out the insets of rows top + i0 .. top + i1 - 1 (relative to the box top, 0 <= i0 <
// i1 <= h) of a box of W x H pixels, both at least 3.
void computeInsets(long long w, long long h, long long i0, long long i1) {
    const long long mid = h / 2;
    // A row above the middle has the inset of its mirror b - i below it.
    auto offset = [&](long long i) { return i >= mid ? i - mid : h - 1 - i - mid; };
    long long q0 = std::min(offset(i0), offset(i1 - 1)), q1 = std::max(offset(i0), offset(i1 - 1));
    if (i0 < mid && i1 > mid) q0 = 0;
    insets.resize(size_t(q1 - q0 + 1));
    insetFirst = q0;
    // A box that the procedure itself runs through in about as many steps as there are rows
    // to draw (a disc) takes that run: it is cheaper than the searches.
    if (w <= 65536 && h <= 65536 && w + h <= 4 * (i1 - i0) + 64) return runProcedure(w, h, q1);
    InsetWalk walk(w, h);
    for (long long q = q0; q <= q1; ++q)
        insets[size_t(q - q0)] = walk.inset(q);
}

// The columns l .. r that row i (relative to the box top) of the set covers; l > r when the
// row is empty or outside the box. Row i lies in the range given to computeInsets.
inline void rowSpan(long long left, long long right, long long h, long long i, long long& l,
                    long long& r) {
    if (i < 0 || i >= h) {
        l = 1, r = 0;
        return;
    }
    const long long q = i >= h / 2 ? i - h / 2 : h - 1 - i - h / 2;
    const long long s = insets[size_t(q - insetFirst)];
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
    // The outline reads the rows above and below each row drawn.
    gdi::computeInsets(w, h, std::max(i0 - 1, 0LL), std::min(i1 + 1, h));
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
