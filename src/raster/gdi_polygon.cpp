// Polygon, fill mode ALTERNATE: an exact even-odd scanline fill sampled at integer pixel
// positions, then the outline with the line rule.
#include "raster/gdi_paint.h"
#include "raster/processor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QZ_AVX2_ROWS 1
#endif

namespace gdi {

namespace {

// A non-horizontal edge from its upper end to its lower end, active on rows yt .. yb - 1.
// On the current row it crosses at x = fx + rx / dy exactly (0 <= rx < dy); each row down
// adds stepX + stepR / dy. With 16-bit vertices dy and stepR stay below 65536, so every
// field fits 32 bits and starting an edge below its top needs only an unsigned 32-bit
// division.
struct Edge {
    int yt, yb, xt;
    int fx, rx, dy, stepX, stepR;
};

// Scratch tables reused by every call, so a polygon allocates only when it has more edges
// than any before it. One set per thread: bands of a frame are filled at the same time.
// Sized for the longest vertex list yet, and used through plain pointers and counts.
struct Scratch {
    std::vector<Edge> edges;
    std::vector<int> active; // indices into edges, in the order they started
    std::vector<int> crossings;
    void reserve(size_t n) {
        if (edges.size() >= n) return;
        edges.resize(n), active.resize(n), crossings.resize(n);
    }
};

thread_local Scratch scratch;

// Puts edge E on row Y (yt <= y < yb): its crossing there, exactly. t * stepR < dy * dy
// fits 32 bits unsigned.
inline void startEdge(Edge& e, int y) {
    const uint32_t t = uint32_t(y - e.yt);
    const uint32_t num = t * uint32_t(e.stepR);
    const uint32_t whole = num / uint32_t(e.dy);
    e.fx = int(e.xt + (long long)t * e.stepX + whole);
    e.rx = int(num - whole * uint32_t(e.dy));
}

// Floor division for a positive divisor, in 32 bits.
inline int floorDiv32(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Divisors below this take floorDivShort: the edges of small polygons are short, and a
// division was the largest single cost of their set-up.
constexpr int shortDivisors = 64;

// ceil(2^46 / d) for d = 1 .. shortDivisors - 1.
struct Reciprocals {
    uint64_t of[shortDivisors] = {};
    constexpr Reciprocals() {
        for (int d = 1; d < shortDivisors; ++d)
            of[d] = ((uint64_t(1) << 46) + uint64_t(d) - 1) / uint64_t(d);
    }
};
constexpr Reciprocals reciprocals;

// floorDiv32(a, b) for |a| < 65536 and 0 < b < shortDivisors by a multiplication: with
// m = ceil(2^46 / b) = (2^46 + e) / b, 0 <= e < b, and n < 2^17, n * m / 2^46 exceeds n / b by
// n * e / (b * 2^46) < 1 / b, so its floor is floor(n / b); n * m stays below 2^63.
inline int floorDivShort(int a, int b) {
    const bool negative = a < 0;
    // floor(a / b) = -ceil(-a / b) = -floor((-a + b - 1) / b) for a < 0.
    const uint64_t n = uint64_t(negative ? b - 1 - a : a);
    const int q = int((n * reciprocals.of[b]) >> 46);
    return negative ? -q : q;
}

// The edge from its upper end (x0, y0) to its lower end (x1, y1), y0 < y1.
inline Edge downEdge(int x0, int y0, int x1, int y1) {
    const int dy = y1 - y0, dx = x1 - x0;
    const int stepX = dy < shortDivisors ? floorDivShort(dx, dy) : floorDiv32(dx, dy);
    return Edge{y0, y1, x0, x0, 0, dy, stepX, dx - stepX * dy};
}

// The edge from (xa, ya) to (xb, yb), ya != yb.
inline Edge makeEdge(int xa, int ya, int xb, int yb) {
    return ya < yb ? downEdge(xa, ya, xb, yb) : downEdge(xb, yb, xa, ya);
}

// Collects the edges of the closed vertex list into EDGES (room for COUNT), sorted by upper
// row; returns their number and the rows spanned (yMin .. yMax - 1).
int collectEdges(Edge* edges, const int16_t* xs, const int16_t* ys, int count, int& yMin,
                 int& yMax) {
    int n = 0;
    yMin = 1 << 20, yMax = -(1 << 20);
    int xa = xs[count - 1], ya = ys[count - 1];
    for (int i = 0; i < count; ++i) {
        const int xb = xs[i], yb = ys[i];
        if (ya != yb) {
            const Edge& e = edges[n++] = makeEdge(xa, ya, xb, yb);
            yMin = std::min(yMin, e.yt);
            yMax = std::max(yMax, e.yb);
        }
        xa = xb, ya = yb;
    }
    // Insertion sort: most polygons have three or four edges.
    for (int i = 1; i < n; ++i) {
        const Edge e = edges[i];
        int j = i;
        for (; j > 0 && edges[j - 1].yt > e.yt; --j)
            edges[j] = edges[j - 1];
        edges[j] = e;
    }
    return n;
}

// Moves an edge down one row. Branch-free: whether the remainder carries is as good as
// random for slanted edges.
inline void stepEdge(Edge& e) {
    e.rx += e.stepR;
    const int carry = e.rx >= e.dy;
    e.fx += e.stepX + carry;
    e.rx -= carry * e.dy;
}

// The column of the first pixel at or right of the edge's crossing on the current row.
inline int firstColumn(const Edge& e) {
    return e.fx + (e.rx != 0);
}

// Rows y0 .. y1 - 1 between two active edges; STORE(row, x0, n, y) paints a span. Only the
// fields a row step reads are taken into locals, and only the crossings are written back.
// Always inline, so that the AVX2 instance below is built for AVX2 as a whole.
template <class Store>
__attribute__((always_inline)) inline void fillBetweenTwo(Edge& ea, Edge& eb, int w, uint32_t* row,
                                                          int y0, int y1, Store store) {
    int fa = ea.fx, ra = ea.rx, fb = eb.fx, rb = eb.rx;
    const int da = ea.dy, sa = ea.stepX, qa = ea.stepR, db = eb.dy, sb = eb.stepX, qb = eb.stepR;
    for (int y = y0; y < y1; ++y, row += w) {
        const int ca = fa + (ra != 0), cb = fb + (rb != 0);
        const int x0 = std::max(std::min(ca, cb), 0), x1 = std::min(std::max(ca, cb), w);
        if (x0 < x1) {
            // Rows lie a stride apart, far beyond what the caches keep of a large surface:
            // ask for the row after next while this one is stored, both its ends for a long
            // span (measured: the far end is not fetched ahead by the processor in time).
            if (y + 2 < y1) {
                __builtin_prefetch(row + 2 * w + x0, 1);
                if (x1 - x0 > 32) __builtin_prefetch(row + 2 * w + x1 - 1, 1);
            }
            store(row, x0, x1 - x0, y);
        }
        // stepEdge, for both: branch-free, the carries are as good as random.
        ra += qa, rb += qb;
        const int carryA = ra >= da, carryB = rb >= db;
        fa += sa + carryA, fb += sb + carryB;
        ra -= carryA * da, rb -= carryB * db;
    }
    ea.fx = fa, ea.rx = ra, eb.fx = fb, eb.rx = rb;
}

// The two runs of a polygon monotone in y (fillMonotone): the edges of its down run in
// order and of its up run in reverse, the edges A and B of each that reach row Y, the rows
// left (Y .. BOTTOM - 1).
struct Runs {
    static constexpr int most = 8; // outlines of at most this many corners
    Edge down[most], up[most];
    int a, b, y, bottom;
};

// Rows Y .. BOTTOM - 1 of R, stretch by stretch between the rows where an edge of a run ends:
// FILL(ea, eb, y0, y1) fills rows y0 .. y1 - 1 between the two edges. Inlined into each
// row-store instance below, so that a polygon dispatches once, not once a stretch.
template <class Fill> __attribute__((always_inline)) inline void followRuns(Runs& r, Fill fill) {
    for (;;) {
        const int until = std::min({r.down[r.a].yb, r.up[r.b].yb, r.bottom});
        fill(r.down[r.a], r.up[r.b], r.y, until);
        r.y = until;
        if (r.y >= r.bottom) return;
        // The next edge of a run starts on the row the last one ended on, at its top.
        if (r.down[r.a].yb == r.y) ++r.a;
        if (r.up[r.b].yb == r.y) --r.b;
    }
}

#ifdef QZ_AVX2_ROWS
// N pixels of COLOUR in 32-byte stores: an unaligned first and last block, aligned blocks
// between, four a step. The plain loop pays a call and a dispatch per row for the library's
// fill from 32 pixels on, and up to eight unaligned 16-byte stores below; measured
// (bench_gdi_fill, both loops in turn) these fill the big polygons 5-14 % faster and the
// small shapes up to 15 %. 64-byte stores measured no faster for big polygons and slower for
// small shapes.
__attribute__((target("avx2"), always_inline)) inline void fillPixelsAvx2(uint32_t* dst, size_t n,
                                                                          uint32_t colour) {
    if (n < 8) {
        fillPixels(dst, n, colour); // short of one block: the library's fill is never called
        return;
    }
    const __m256i c = _mm256_set1_epi32(int(colour));
    uint32_t* const end = dst + n;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), c);
    // The first aligned block after DST starts at most one block on: no gap behind the first.
    auto* p = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(dst) + 32) & ~uintptr_t(31));
    for (; p + 32 <= end; p += 32)
        for (int k = 0; k < 32; k += 8)
            _mm256_store_si256(reinterpret_cast<__m256i*>(p + k), c);
    for (; p + 8 <= end; p += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), c);
}

// The row loop with those stores: fillBetweenTwo is inlined here, so all of it is built for
// AVX2.
struct Avx2Fill {
    uint32_t colour;
    __attribute__((target("avx2"))) void operator()(uint32_t* row, int x, int n, int) const {
        fillPixelsAvx2(row + x, size_t(n), colour);
    }
};

__attribute__((target("avx2"))) void fillSolidBetweenTwoAvx2(Edge& a, Edge& b, int w, uint32_t* row,
                                                             int y0, int y1, uint32_t colour) {
    fillBetweenTwo(a, b, w, row, y0, y1, Avx2Fill{colour});
}

// followRuns with those stores, for a solid copy.
struct Avx2Runs {
    uint32_t* pixels;
    int w;
    uint32_t colour;
    __attribute__((target("avx2"))) void operator()(Edge& a, Edge& b, int y0, int y1) const {
        fillBetweenTwo(a, b, w, pixels + size_t(y0) * size_t(w), y0, y1, Avx2Fill{colour});
    }
};

// (Flattened: the row loop and its stores are inlined into the one function built for AVX2.)
__attribute__((target("avx2"), flatten)) void followRunsSolidAvx2(Runs& r, uint32_t* pixels, int w,
                                                                  uint32_t colour) {
    followRuns(r, Avx2Runs{pixels, w, colour});
}

// Spans of up to 16 pixels in two masked 8-pixel stores, whatever their length: the spans
// of small shapes are a few pixels long, and a branch on their length mispredicts as often
// as they vary. Masked-off pixels are neither read nor written (nor can they fault past the
// end of the surface). Longer spans take the AVX2 stores.
struct Avx512Fill {
    uint32_t colour;
    __attribute__((target("avx2,avx512f,avx512vl"))) void operator()(uint32_t* row, int x, int n,
                                                                     int) const {
        uint32_t* const dst = row + x;
        if (n <= 16) {
            const __m256i c = _mm256_set1_epi32(int(colour));
            const unsigned k = (1u << n) - 1;
            _mm256_mask_storeu_epi32(dst, __mmask8(k), c);
            _mm256_mask_storeu_epi32(dst + 8, __mmask8(k >> 8), c);
            return;
        }
        fillPixelsAvx2(dst, size_t(n), colour);
    }
};

__attribute__((target("avx2,avx512f,avx512vl"))) void
fillSolidBetweenTwoAvx512(Edge& a, Edge& b, int w, uint32_t* row, int y0, int y1, uint32_t colour) {
    fillBetweenTwo(a, b, w, row, y0, y1, Avx512Fill{colour});
}

// followRuns with those stores, for a solid copy.
struct Avx512Runs {
    uint32_t* pixels;
    int w;
    uint32_t colour;
    __attribute__((target("avx2,avx512f,avx512vl"))) void operator()(Edge& a, Edge& b, int y0,
                                                                     int y1) const {
        fillBetweenTwo(a, b, w, pixels + size_t(y0) * size_t(w), y0, y1, Avx512Fill{colour});
    }
};

__attribute__((target("avx2,avx512f,avx512vl"), flatten)) void
followRunsSolidAvx512(Runs& r, uint32_t* pixels, int w, uint32_t colour) {
    followRuns(r, Avx512Runs{pixels, w, colour});
}

// Spans under a cover mask: the span's mask bits, for up to 48 pixels read at once from the
// byte that holds the first one's, pick the pixels to store in masked 16-pixel stores and are
// then all set. No branch on how much of a span is covered.
struct Avx512CoverFill {
    uint32_t colour;
    uint64_t* mask;
    size_t stride;
    // N pixels from X of ROW, whose mask row is WORDS.
    __attribute__((target("avx2,avx512f,avx512vl"), always_inline)) void
    span(uint32_t* row, uint64_t* words, int x, int n) const {
        const __m256i c = _mm256_set1_epi32(int(colour));
        if (n <= 48) {
            uint8_t* const p = reinterpret_cast<uint8_t*>(words) + (x >> 3);
            uint64_t bits;
            std::memcpy(&bits, p, sizeof bits);
            const uint64_t wanted = (uint64_t(1) << n) - 1;
            const uint64_t open = ~(bits >> (x & 7)) & wanted;
            bits |= wanted << (x & 7);
            std::memcpy(p, &bits, sizeof bits);
            // 16 pixels a store: most spans of a scene take one.
            uint32_t* const dst = row + x;
            const __m512i c16 = _mm512_set1_epi32(int(colour));
            _mm512_mask_storeu_epi32(dst, __mmask16(open), c16);
            for (int j = 16; j < n; j += 16)
                _mm512_mask_storeu_epi32(dst + j, __mmask16(open >> j), c16);
            return;
        }
        // Longer spans word by word: a read of the mask that overlapped the last write would
        // wait for it.
        for (int at = x, end = x + n; at < end;) {
            const int w = at >> 6, b = at & 63, len = std::min(64 - b, end - at);
            const uint64_t wanted = bitRange(b, len);
            const uint64_t open = (~words[w] & wanted) >> b;
            words[w] |= wanted;
            uint32_t* const dst = row + at;
            for (int j = 0; j < len; j += 8)
                _mm256_mask_storeu_epi32(dst + j, __mmask8(open >> j), c);
            at += len;
        }
    }
};

// Asks for the pixel AT places after ROW, to be written. The address is worked out as a
// number: on the last rows it may lie past the surface, where no pointer may point.
inline void prefetchPixel(const uint32_t* row, ptrdiff_t at) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(row) + uintptr_t(at) * sizeof(uint32_t);
    __builtin_prefetch(reinterpret_cast<const void*>(address), 1);
}

// fillBetweenTwo for those spans, with fewer values live across a row so that the loop
// keeps them in registers: each edge is held by its first column and a remainder in
// (-dy, 0] (the crossing is column + remainder / dy), the row after next is asked for
// whether or not the stretch reaches it (a prefetch never faults), and the columns are
// clamped to the surface only when CLAMP.
template <bool clamp>
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline void
coverRows(Edge& ea, Edge& eb, int w, uint32_t* row, int y0, int y1, const Avx512CoverFill& fill) {
    int ca = ea.fx + (ea.rx != 0), cb = eb.fx + (eb.rx != 0);
    int ra = ea.rx ? ea.rx - ea.dy : 0, rb = eb.rx ? eb.rx - eb.dy : 0;
    const int da = ea.dy, sa = ea.stepX, qa = ea.stepR, db = eb.dy, sb = eb.stepX, qb = eb.stepR;
    uint64_t* words = fill.mask + size_t(y0) * fill.stride;
    for (int y = y0; y < y1; ++y, row += w, words += fill.stride) {
        int x0 = std::min(ca, cb), x1 = std::max(ca, cb);
        if (clamp) x0 = std::max(x0, 0), x1 = std::min(x1, w);
        prefetchPixel(row, 2 * w + x0);
        if (x0 < x1) {
            if (x1 - x0 > 32) prefetchPixel(row, 2 * w + x1 - 1);
            fill.span(row, words, x0, x1 - x0);
        }
        ra += qa, rb += qb;
        const int carryA = ra > 0, carryB = rb > 0;
        ca += sa + carryA, cb += sb + carryB;
        ra -= carryA * da, rb -= carryB * db;
    }
    ea.fx = ca - (ra != 0), ea.rx = ra ? ra + da : 0;
    eb.fx = cb - (rb != 0), eb.rx = rb ? rb + db : 0;
}

// The columns of an edge lie between the columns of its ends.
inline bool withinColumns(const Edge& e, int w) {
    const int xb = e.xt + e.stepX * e.dy + e.stepR;
    return std::min(e.xt, xb) >= 0 && std::max(e.xt, xb) <= w;
}

// coverRows, without the clamps for two edges that stay on the surface (most of them).
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline void
coverBetweenTwo(Edge& ea, Edge& eb, int w, uint32_t* row, int y0, int y1,
                const Avx512CoverFill& fill) {
    if (withinColumns(ea, w) && withinColumns(eb, w))
        coverRows<false>(ea, eb, w, row, y0, y1, fill);
    else
        coverRows<true>(ea, eb, w, row, y0, y1, fill);
}

__attribute__((target("avx2,avx512f,avx512vl"))) void
fillCoverBetweenTwoAvx512(Edge& a, Edge& b, int w, uint32_t* row, int y0, int y1,
                          const Avx512CoverFill& fill) {
    coverBetweenTwo(a, b, w, row, y0, y1, fill);
}

// followRuns with those stores, for a solid copy under a cover mask.
struct Avx512CoverRuns {
    uint32_t* pixels;
    int w;
    Avx512CoverFill fill;
    __attribute__((target("avx2,avx512f,avx512vl"))) void operator()(Edge& a, Edge& b, int y0,
                                                                     int y1) const {
        coverBetweenTwo(a, b, w, pixels + size_t(y0) * size_t(w), y0, y1, fill);
    }
};

__attribute__((target("avx2,avx512f,avx512vl"), flatten)) void
followRunsCoverAvx512(Runs& r, uint32_t* pixels, int w, const Avx512CoverFill& fill) {
    followRuns(r, Avx512CoverRuns{pixels, w, fill});
}

// Polygons whose corners lie within shortRows rows, as most planes of a dense scene do,
// under a cover mask for a solid copy, in blocks of blockRows rows: the first column of every
// edge on each row of a block at once, a lane a row, and each row's span from the least to
// the greatest of those of the edges active there. That is the even-odd span where exactly
// two edges are active, as on every row of an outline monotone in y. No branch follows the
// outline's shape, nor the stretches between its corners, which are a row or two in shapes
// this small.
constexpr int blockRows = 16, shortRows = 128, shortCorners = 8;

// The least and greatest first column of the edges of the polygon (COUNT corners) active on
// rows Y .. Y + blockRows - 1, a lane a row; false when some of those rows below Y1 has other
// than two active edges.
__attribute__((target("avx2,avx512f,avx512vl"), always_inline)) inline bool
blockColumns(const int16_t* xs, const int16_t* ys, int count, int y, int y1, __m512i& least,
             __m512i& greatest) {
    const __m512i row =
        _mm512_add_epi32(_mm512_set1_epi32(y),
                         _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    least = _mm512_set1_epi32(INT_MAX), greatest = _mm512_set1_epi32(INT_MIN);
    __m512i active = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1);
    int xa = xs[count - 1], ya = ys[count - 1];
    for (int i = 0; i < count; ++i) {
        const int xb = xs[i], yb = ys[i];
        // The edge from its upper end (xt, yt) on rows yt .. yt + dy - 1 (none when
        // horizontal): its first column on row yt + t is xt + ceil(t * dx / dy), the column
        // fx + (rx != 0) that stepping the edge reaches. With |t| < shortRows and 16-bit
        // corners |t * dx| stays below 2^24, so the product is exact in a float, and its
        // quotient is rounded by less than 1 / dy, the least distance from a quotient that is
        // not whole to a whole number: the ceiling is exact.
        const bool down = ya < yb;
        const int yt = down ? ya : yb, xt = down ? xa : xb, dx = (down ? xb : xa) - xt;
        const int dy = down ? yb - ya : ya - yb;
        const __m512i t = _mm512_sub_epi32(row, _mm512_set1_epi32(yt));
        const __mmask16 on = _mm512_mask_cmpgt_epi32_mask(
            _mm512_cmpge_epi32_mask(t, _mm512_setzero_si512()), _mm512_set1_epi32(dy), t);
        const __m512 along = _mm512_maskz_div_ps(
            on, _mm512_maskz_cvtepi32_ps(on, _mm512_mullo_epi32(t, _mm512_set1_epi32(dx))),
            _mm512_set1_ps(float(std::max(dy, 1))));
        const __m512i column = _mm512_add_epi32(
            _mm512_set1_epi32(xt),
            _mm512_maskz_cvtps_epi32(
                on,
                _mm512_maskz_roundscale_ps(on, along, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC)));
        least = _mm512_mask_min_epi32(least, on, least, column);
        greatest = _mm512_mask_max_epi32(greatest, on, greatest, column);
        active = _mm512_mask_add_epi32(active, on, active, one);
        xa = xb, ya = yb;
    }
    const __mmask16 rows = __mmask16((1u << std::min(y1 - y, blockRows)) - 1);
    return !_mm512_mask_cmpneq_epi32_mask(rows, active, _mm512_set1_epi32(2));
}

// Fills rows ROWS of the polygon (COUNT <= shortCorners corners on rows Y0 .. Y1 - 1, with
// Y1 - Y0 <= shortRows) in FILL's colour under its mask, block by block; returns the first
// row of the block from which some row has other than two edges (that row and those below
// left unpainted), else ROWS.bottom.
__attribute__((target("avx2,avx512f,avx512vl"))) int fillShort(Surface& surface, Rows rows,
                                                               const Avx512CoverFill& fill,
                                                               const int16_t* xs, const int16_t* ys,
                                                               int count, int y0, int y1) {
    const int w = surface.width;
    // Blocks from the first row drawn, so that none is worked out for rows clipped away.
    y0 = std::max(y0, rows.top), y1 = std::min(y1, rows.bottom);
    for (int y = y0; y < y1; y += blockRows) {
        __m512i least, greatest;
        if (!blockColumns(xs, ys, count, y, y1, least, greatest)) return y;
        alignas(64) int32_t from[blockRows], to[blockRows];
        _mm512_store_si512(from, least);
        _mm512_store_si512(to, greatest);
        const int bottom = std::min(y + blockRows, y1);
        uint32_t* pixels = surface.pixels.data() + size_t(y) * size_t(w);
        uint64_t* words = fill.mask + size_t(y) * fill.stride;
        for (int r = y; r < bottom; ++r, pixels += w, words += fill.stride) {
            const int x0 = std::max(from[r - y], 0), x1 = std::min(to[r - y], w);
            if (x0 < x1) fill.span(pixels, words, x0, x1 - x0);
        }
    }
    return rows.bottom;
}
#endif

RowStores widestRowStores() {
    for (RowStores stores : {RowStores::avx512, RowStores::avx2})
        if (canRunRowStores(stores)) return stores;
    return RowStores::plain;
}

// Rows y0 .. y1 - 1 between the two edges A and B, in either order, under COVER when it is
// set.
__attribute__((always_inline)) inline void
fillTwo(Surface& surface, const Paint& paint, CoverMask* cover, Edge& a, Edge& b, int y0, int y1) {
    const int w = surface.width;
    uint32_t* row = surface.pixels.data() + size_t(y0) * size_t(w);
    if (cover) {
#ifdef QZ_AVX2_ROWS
        if (paint.rop == RasterOp::copy && !paint.patterned && rowStores == RowStores::avx512)
            return fillCoverBetweenTwoAvx512(
                a, b, w, row, y0, y1,
                Avx512CoverFill{paint.rows[0][0], cover->bits.data(), size_t(cover->stride)});
#endif
        const SpanRoutine routine = spanRoutineFor(paint);
        fillBetweenTwo(a, b, w, row, y0, y1, [&](uint32_t* r, int x, int n, int y) {
            coverSpan(coverRow(*cover, y), x, n,
                      [&](int at, int len) { routine(r + at, len, spanSource(paint, y, at)); });
        });
        return;
    }
    if (paint.rop == RasterOp::copy && !paint.patterned) {
        const uint32_t colour = paint.rows[0][0];
#ifdef QZ_AVX2_ROWS
        if (rowStores == RowStores::avx512)
            return fillSolidBetweenTwoAvx512(a, b, w, row, y0, y1, colour);
        if (rowStores == RowStores::avx2)
            return fillSolidBetweenTwoAvx2(a, b, w, row, y0, y1, colour);
#endif
        fillBetweenTwo(a, b, w, row, y0, y1, [colour](uint32_t* r, int x, int n, int) {
            fillPixels(r + x, size_t(n), colour);
        });
    } else {
        const SpanRoutine routine = spanRoutineFor(paint);
        fillBetweenTwo(a, b, w, row, y0, y1, [&](uint32_t* r, int x, int n, int y) {
            routine(r + x, n, spanSource(paint, y, x));
        });
    }
}

// Rows y0 .. y1 - 1 with the same active edges (ACTIVE, N of them, indices into EDGES).
// Pixel x of a row is inside when an odd number of edges cross at or left of x, that is at a
// crossing whose ceiling is <= x: spans run from each odd-numbered sorted ceiling to the next.
// Two edges, the common case, need no sort.
void fillRows(Surface& surface, const Paint& paint, CoverMask* cover, Edge* edges,
              const int* active, int n, int* crossings, int y0, int y1) {
    const int w = surface.width;
    if (n == 2) return fillTwo(surface, paint, cover, edges[active[0]], edges[active[1]], y0, y1);
    for (int y = y0; y < y1; ++y) {
        for (int i = 0; i < n; ++i) {
            // Insertion sort as the crossings come: their order changes little between rows.
            Edge& e = edges[active[i]];
            const int c = firstColumn(e);
            int j = i;
            for (; j > 0 && crossings[j - 1] > c; --j)
                crossings[j] = crossings[j - 1];
            crossings[j] = c;
            stepEdge(e);
        }
        for (int i = 0; i + 1 < n; i += 2) {
            const int x0 = std::max(crossings[i], 0), x1 = std::min(crossings[i + 1], w);
            if (x0 >= x1) continue;
            if (cover)
                paintUncoveredSpan(surface, paint, *cover, y, x0, x1);
            else
                paintSpan(surface, paint, y, x0, x1);
        }
    }
}

// Most polygons of a scene are small and monotone in y: from the topmost vertex the
// outline runs only down, then only up. Then each of the two runs covers the rows yMin ..
// yMax - 1 edge after edge, so every row has exactly two edges, and the rows can follow
// the two runs directly without collecting, sorting and keeping an active list. Returns
// false, having painted nothing, for any other outline (or one too long for the tables),
// which the general fill takes.
bool fillMonotone(Surface& surface, Rows rows, const Paint& paint, CoverMask* cover,
                  const int16_t* xs, const int16_t* ys, int count) {
    if (count > Runs::most) return false;
    int top = 0, topY = ys[0]; // the first vertex on the top row
    for (int i = 1; i < count; ++i)
        if (ys[i] < topY) top = i, topY = ys[i];
    Runs r;
    int nd = 0, nu = 0;
    int xa = xs[top], ya = topY;
    // The edge from the last vertex to vertex I; false when the outline goes down again after
    // going up (more than two edges on a row).
    auto edgeTo = [&](int i) {
        const int xb = xs[i], yb = ys[i];
        if (ya < yb) {
            if (nu) return false;
            r.down[nd++] = downEdge(xa, ya, xb, yb);
        } else if (ya > yb) {
            r.up[nu++] = downEdge(xb, yb, xa, ya);
        }
        xa = xb, ya = yb;
        return true;
    };
    // From the top round to it again, without a wrap test per vertex.
    for (int i = top + 1; i < count; ++i)
        if (!edgeTo(i)) return false;
    for (int i = 0; i <= top; ++i)
        if (!edgeTo(i)) return false;
    if (nd == 0) return true; // no height: nothing inside
    const int yMax = r.down[nd - 1].yb;
    r.y = std::max(topY, rows.top);
    r.bottom = std::min(yMax, rows.bottom);
    if (r.y >= r.bottom) return true;
    r.a = 0, r.b = nu - 1;
    while (r.down[r.a].yb <= r.y)
        ++r.a;
    while (r.up[r.b].yb <= r.y)
        --r.b;
    if (r.down[r.a].yt < r.y) startEdge(r.down[r.a], r.y);
    if (r.up[r.b].yt < r.y) startEdge(r.up[r.b], r.y);
#ifdef QZ_AVX2_ROWS
    if (cover && paint.rop == RasterOp::copy && !paint.patterned &&
        rowStores == RowStores::avx512) {
        followRunsCoverAvx512(
            r, surface.pixels.data(), surface.width,
            Avx512CoverFill{paint.rows[0][0], cover->bits.data(), size_t(cover->stride)});
        return true;
    }
    if (!cover && paint.rop == RasterOp::copy && !paint.patterned &&
        rowStores != RowStores::plain) {
        const uint32_t colour = paint.rows[0][0];
        if (rowStores == RowStores::avx512)
            followRunsSolidAvx512(r, surface.pixels.data(), surface.width, colour);
        else
            followRunsSolidAvx2(r, surface.pixels.data(), surface.width, colour);
        return true;
    }
#endif
    followRuns(
        r, [&](Edge& a, Edge& b, int y0, int y1) { fillTwo(surface, paint, cover, a, b, y0, y1); });
    return true;
}

// Runs rows TOP .. BOTTOM - 1 of the polygon in stretches between the rows where an edge
// starts or ends. Edges stay where collectEdges put them; the active set holds their indices.
void fillInterior(Surface& surface, Rows rows, const Paint& paint, CoverMask* cover,
                  const int16_t* xs, const int16_t* ys, int count) {
#ifdef QZ_AVX2_ROWS
    if (monotonePath && cover && count <= shortCorners && paint.rop == RasterOp::copy &&
        !paint.patterned && rowStores == RowStores::avx512) {
        int top = ys[0], bottom = ys[0];
        for (int i = 1; i < count; ++i)
            top = std::min<int>(top, ys[i]), bottom = std::max<int>(bottom, ys[i]);
        if (bottom - top <= shortRows) {
            rows.top = fillShort(
                surface, rows,
                Avx512CoverFill{paint.rows[0][0], cover->bits.data(), size_t(cover->stride)}, xs,
                ys, count, top, bottom);
            if (rows.top >= rows.bottom) return;
        }
    }
#endif
    if (monotonePath && fillMonotone(surface, rows, paint, cover, xs, ys, count)) return;
    Scratch& s = scratch;
    s.reserve(size_t(count));
    Edge* edges = s.edges.data();
    int* active = s.active.data();
    int yMin, yMax;
    const int edgeCount = collectEdges(edges, xs, ys, count, yMin, yMax);
    const int top = std::max(yMin, rows.top), bottom = std::min(yMax, rows.bottom);
    int n = 0, next = 0;
    for (int y = top; y < bottom;) {
        for (; next < edgeCount && edges[next].yt <= y; ++next) {
            Edge& e = edges[next];
            if (e.yb <= y) continue;
            if (e.yt < y) startEdge(e, y); // at its top row the edge starts at xt, rx 0
            active[n++] = next;
        }
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (edges[active[i]].yb > y) active[kept++] = active[i];
        n = kept;
        int until = next < edgeCount ? std::min(bottom, edges[next].yt) : bottom;
        for (int i = 0; i < n; ++i)
            until = std::min(until, edges[active[i]].yb);
        fillRows(surface, paint, cover, edges, active, n, s.crossings.data(), y, until);
        y = until;
    }
}

} // namespace

bool canRunRowStores(RowStores stores) {
    if (stores == RowStores::plain) return true;
#ifdef QZ_AVX2_ROWS
    return stores == RowStores::avx512 ? processorHasAvx512() : processorHasAvx2();
#else
    return false;
#endif
}

RowStores rowStores = widestRowStores();
bool monotonePath = true;

void preparePolygonScratch() {
    scratch.reserve(256);
}

} // namespace gdi

void prepareDrawingThread() {
    gdi::preparePolygonScratch();
    gdi::prepareEllipseScratch();
}

namespace {

void drawPolygon(DeviceContext& dc, const int16_t* xs, const int16_t* ys, int count, bool boxOpen) {
    if (!dc.target || count < 2) return;
    const gdi::Rows rows = gdi::clipRows(dc);
    if (rows.top >= rows.bottom) return;
    CoverMask* cover = gdi::coverApplies(dc) ? dc.cover : nullptr;
    if (cover && !boxOpen && dc.penStyle == PenStyle::null &&
        gdi::interiorCovered(dc, xs, ys, count))
        return;
    gdi::Paint paint;
    auto outline = [&] {
        if (dc.penStyle == PenStyle::null) return;
        gdi::penPaint(dc, paint);
        for (int i = 0; i < count; ++i) {
            const int j = i + 1 == count ? 0 : i + 1;
            gdi::drawLine(*dc.target, rows, paint, xs[i], ys[i], xs[j], ys[j], cover);
        }
    };
    // The outline is painted over the interior: under a mask, which keeps what comes first, it
    // goes first.
    if (cover) outline();
    if (dc.brushKind != BrushKind::null) {
        gdi::brushPaint(dc, paint);
        gdi::fillInterior(*dc.target, rows, paint, cover, xs, ys, count);
    }
    if (!cover) outline();
}

} // namespace

void polygon(DeviceContext& dc, const int16_t* xs, const int16_t* ys, int count) {
    drawPolygon(dc, xs, ys, count, false);
}

void polygonOpen(DeviceContext& dc, const int16_t* xs, const int16_t* ys, int count) {
    drawPolygon(dc, xs, ys, count, true);
}
