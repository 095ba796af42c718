// The frame drawn by several threads, byte for byte the frame of one thread.
//
// Rounds of jobs, each round over the pool:
//   1. projection and guard marks of the points, by point ranges (noting the boxes of their
//      discs), beside the vertex table's layout;
//   2. the depth keys by element ranges; then the depth sort as parts that the threads take
//      as they come (a part partitions and leaves its halves to be taken, or, once small, is
//      sorted whole), and beside it, as the threads find no part to take, the shades,
//      vertices, fills and rows of every element by element ranges; the rows where parts
//      settle go into the drawing order once every element's draw is made; then the cut of
//      the rows into drawing bands by their estimated cost;
// then, on the calling thread, the plane shade carried in drawing order to the planes that
// have none of their own (only when some plane has none); and last
//   3. the bands: each clears its rows, draws the discs on them, then in drawing order every
//      element whose rows meet its own, clipped to its rows (in solid copy mode nearest first,
//      under the band's rows of the cover mask).
// A pixel lies in one band and sees the same operations in the same order as on one thread,
// so raster operations that make order visible (OR, AND) give the same result. Labels share
// the font cache, which is not made for threads: with labels on, the points pass runs on the
// calling thread before the elements, as on one thread.
#include "render/bands.h"

#include "raster/processor.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/pool.h"
#include "render/shading.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QZ_BANDS_AVX512 1
#endif

namespace {

// Vertices a plane's record holds, packed as markPositions holds them; a plane with more has
// them in the vertex table.
constexpr int packedRoom = 8;

// What the bands draw for one element: a cache line, which holds a plane's vertices too, so
// that a band reads one line for each plane it draws. A plane's own shade is not kept here,
// it stays in the shading's table.
struct alignas(64) Draw {
    int element;
    uint32_t start;          // lines and planes not packed: first vertex in the vertex table
    int count;               // plane vertices drawn, or line segment ends (two a segment)
    uint16_t top, bottom;    // rows it paints, none when top >= bottom (vertices are 16-bit: a
                             // draw ends by row 32768)
    int16_t left, right;     // the least and greatest x of its vertices
    bool plane;              // filled as a plane (solid mode), else drawn as lines
    bool carried;            // a plane without a shade of its own this frame
    bool drawn;              // a plane that lists two vertices or more: it is drawn, and a plane
                             // drawn after it without a shade takes its shade
    bool packed;             // a plane whose vertices are in `at`
    PlaneFill fill;          // a plane's fill; a line's colour in fill.colour (read whole:
                             // rebuilt from parts, it waited on a store of its parts)
    uint32_t at[packedRoom]; // x in the low 16 bits, y in the high 16 bits
};

// The ellipse box of a disc.
struct Disc {
    int16_t box[4];
};

// Rows top .. bottom - 1 that a draw paints (0, 0 for none); four bytes a draw keep the table
// every band reads small.
struct Rows {
    uint16_t top, bottom;
};

inline Rows rowsOfDraw(const Draw& d) {
    return d.top < d.bottom ? Rows{d.top, d.bottom} : Rows{0, 0};
}

// Per-frame tables; they grow to the largest scene drawn and never shrink, so that frames
// allocate nothing once the first one has run.
struct BandFrame {
    std::vector<uint32_t> starts; // per element: its first vertex
    std::vector<int16_t> xs, ys;  // vertex table
    std::vector<Draw> byElement;  // per element
    std::vector<Rows> rows;       // per element: the rows of its draw
    // The drawing order: the element drawn at each position, and its rows. Positions, not
    // copies of the draws: the bands read few of the draws at each position anyway.
    std::vector<int> orderElements;
    std::vector<Rows> orderRows;
    std::vector<std::vector<Disc>> discs; // per point range: the discs of its points
    // Per job of the element round: the row costs of the draws it made, as differences (the
    // cost starting on a row less the cost ending there); then, once summed, per row the
    // estimated cost of drawing it.
    std::vector<std::vector<long long>> rowCosts;
    std::vector<int> bandTops; // drawing bands: band b is rows bandTops[b] ..
                               // bandTops[b + 1] - 1
};

BandFrame work;

// The element round (step 2). Under `lock`: parts of the depth table waiting for a thread
// (first and last row), settled rows waiting for the draws (first and last row), how many
// parts threads hold now (the first partition counts as one until it ends), and whether every
// draw is made. Jobs are taken by counters: key ranges, element ranges, then (without the
// sort) ranges of the drawing order.
struct ElementRound {
    std::mutex lock;
    std::vector<int> waiting, unplaced;
    int held = 0;
    std::atomic<bool> drawsMade{false};
    std::atomic<int> nextKeyJob{0}, keyJobsEnded{0};
    std::atomic<int> nextElementJob{0}, elementJobsEnded{0};
    std::atomic<int> nextPlaceJob{0};
};

ElementRound elementRound;

// Per drawing thread: the positions in drawing order of the draws that meet its band.
thread_local std::vector<int> bandScratch;

// Draws a band asks ahead for: their records, vertices and rows lie all over the tables.
constexpr int drawsAhead = 8;

constexpr int rangeSize = 1024;

int rangesOf(int n) {
    return (n + rangeSize - 1) / rangeSize;
}

template <class T> void growTo(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

// Zeroes COUNT entries from AT before a job writes them. The tables a job writes were read by
// other threads in the last frame, and single stores into cache lines that other cores hold
// wait for those cores one line at a time, while a fill claims whole lines at once: measured
// on the sweep at 3840 x 2160 with 4 threads, the per-element loop costs 2.4 ms of busy time
// a frame without the fill and 0.85 ms with it (0.08 ms of it the fill).
template <class T> void claim(T* at, size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(static_cast<void*>(at), 0, count * sizeof(T));
}

// Room in the vertex table for element E: a plane stores at most its slots and one more, a
// line element two ends a segment.
inline uint32_t roomOf(int e) {
    return uint32_t(2 * elementSlots(e) + 1);
}

// Costs of a row of a drawing band, in about the time of a short span: a span or a line's
// pixels on the row, and the pixels of a wide span in blocks; rows to clear cost their width.
constexpr int spanCost = 4, pixelsPerCost = 16;

static_assert(sizeof(Draw) == 64 && offsetof(Draw, at) % 16 == 0);

// Notes in D the rows and columns of its vertices (rows LO .. HI, columns LEFT .. RIGHT) on a
// surface HEIGHT rows high; returns rowsOfDraw(d). Returned, not read back: the record's
// 16-bit fields read as one would wait for their stores to reach the cache.
inline Rows noteBox(Draw& d, int lo, int hi, int left, int right, int height) {
    // A plane's interior ends above its lowest vertex; a line may paint the row of its
    // lowest end.
    if (!d.plane) ++hi;
    const Rows rows{uint16_t(std::max(lo, 0)), uint16_t(std::clamp(hi, 0, height))};
    d.top = rows.top, d.bottom = rows.bottom;
    d.left = int16_t(left), d.right = int16_t(right);
    return rows.top < rows.bottom ? rows : Rows{0, 0};
}

// The box of D's vertices in the vertex table (noteBox); no rows for fewer than two.
Rows rowsOf(Draw& d, int height) {
    if (d.count < 2) return Rows{0, 0};
    const int16_t* xs = work.xs.data() + d.start;
    const int16_t* ys = work.ys.data() + d.start;
    int lo = ys[0], hi = ys[0], left = xs[0], right = xs[0];
    for (int k = 1; k < d.count; ++k) {
        lo = std::min<int>(lo, ys[k]), hi = std::max<int>(hi, ys[k]);
        left = std::min<int>(left, xs[k]), right = std::max<int>(right, xs[k]);
    }
    return noteBox(d, lo, hi, left, right, height);
}

// The estimated cost of one of the rows D paints on a surface WIDTH pixels wide.
inline int rowCostOf(const Draw& d, int width) {
    const int wide = std::min<int>(d.right, width) - std::max<int>(d.left, 0);
    return spanCost * (d.plane ? 1 : d.count / 2) + std::max(wide, 0) / pixelsPerCost;
}

// Whether plane D (listed for BAND) would paint nothing under BAND's cover mask: polygon
// tests the same box of its vertices with the null pen (its rows clipped to the surface here,
// to the band there), so the plane is passed over before its fill is selected and its
// vertices are read, as most planes of a dense scene are.
inline bool planeCovered(const DeviceContext& band, const Draw& d) {
    return d.plane && boxCovered(band, d.left, d.top, d.right, d.bottom);
}

// Band K's share of the cost, in twelfths of a thread's: the first bands are large, the last
// ones small, so that the threads, taking bands top down as they finish, end close together.
inline int bandWeight(int k, int threads) {
    return k < 2 * threads ? 4 : k < 3 * threads ? 2 : 1;
}

// The number of drawing bands for THREADS threads, and their weights' sum.
inline int drawingBands(int threads) {
    return 5 * threads;
}

// Adds the row costs of draw D, on ROWS, to the differences COST.
inline void addRowCost(long long* cost, const Draw& d, Rows rows, int width) {
    if (rows.top >= rows.bottom) return;
    const int drawCost = rowCostOf(d, width);
    cost[rows.top] += drawCost, cost[rows.bottom] -= drawCost;
}

// Cuts the rows into bands whose estimated costs follow bandWeight (rows that must be cleared
// count their width, discs and draws their spans), so that a scene on part of the surface
// still spreads over every thread; the cut changes only who draws a row, never what it
// becomes. Reads the draws' row costs of the first JOBS tables of rowCosts and the discs of
// the first POINT_RANGES point ranges.
void cutBands(int threads, int width, int height, bool clearRows, int pointRanges, int jobs) {
    std::vector<long long>& cost = work.rowCosts[0];
    for (int j = 1; j < jobs; ++j) {
        const long long* more = work.rowCosts[size_t(j)].data();
        for (int y = 0; y < height; ++y)
            cost[size_t(y)] += more[y];
    }
    const long long rowCost = 1 + (clearRows ? width / pixelsPerCost : 0);
    for (int r = 0; r < pointRanges; ++r)
        for (const Disc& disc : work.discs[size_t(r)]) {
            const int top = std::max<int>(disc.box[1], 0),
                      bottom = std::min<int>(disc.box[3], height);
            if (top >= bottom) continue;
            const long long c = spanCost + (disc.box[2] - disc.box[0]) / pixelsPerCost;
            cost[size_t(top)] += c, cost[size_t(bottom)] -= c;
        }
    long long running = 0, total = 0;
    for (int y = 0; y < height; ++y) {
        running += cost[size_t(y)];
        cost[size_t(y)] = running + rowCost;
        total += cost[size_t(y)];
    }
    const int bands = drawingBands(threads);
    long long weights = 0;
    for (int k = 0; k < bands; ++k)
        weights += bandWeight(k, threads);
    std::vector<int>& tops = work.bandTops;
    tops.assign(1, 0);
    long long done = 0, reached = bandWeight(0, threads);
    for (int y = 0; y < height; ++y) {
        done += cost[size_t(y)];
        // Band k ends at the first row where the cost so far reaches the weights of bands
        // 0..k in the total.
        if (int(tops.size()) < bands && done * weights >= total * reached) {
            tops.push_back(y + 1);
            reached += bandWeight(int(tops.size()) - 1, threads);
        }
    }
    if (tops.back() != height) tops.push_back(height);
}

// What prepareElement is given of a plane: its fill, planeFillOf(e, its shade), or pattern -1
// when it has none (planeFillRange); and from collectFillVertexRange, which has packed them
// into the record, the number of its vertices less those no fill uses (-1 when there are
// more than packedRoom) and how many collectVertices lists.
struct PlaneStart {
    const PlaneFill& fill;
    int kept, listed;
};

// Notes the box of the N packed vertices of D (noteBox; no rows for fewer than two).
Rows boxOfPacked(Draw& d, int n, int height) {
    d.count = n;
    if (n < 2) return Rows{0, 0}; // a single vertex paints no row
#if defined(__SSE2__)
    // All eight slots at once, those past N made copies of the first vertex: a loop over the
    // N vertices would mispredict its end for about every plane.
    static_assert(packedRoom == 8);
    const __m128i* at = reinterpret_cast<const __m128i*>(d.at);
    const __m128i a = _mm_load_si128(at), b = _mm_load_si128(at + 1);
    const __m128i first = _mm_shuffle_epi32(a, 0), count = _mm_set1_epi32(n);
    const __m128i keepA = _mm_cmpgt_epi32(count, _mm_setr_epi32(0, 1, 2, 3)),
                  keepB = _mm_cmpgt_epi32(count, _mm_setr_epi32(4, 5, 6, 7));
    const __m128i va = _mm_or_si128(_mm_and_si128(keepA, a), _mm_andnot_si128(keepA, first)),
                  vb = _mm_or_si128(_mm_and_si128(keepB, b), _mm_andnot_si128(keepB, first));
    // Signed 16-bit lanes: x in the even ones, y in the odd ones.
    __m128i least = _mm_min_epi16(va, vb), most = _mm_max_epi16(va, vb);
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(2, 3, 0, 1)));
    const uint32_t low = uint32_t(_mm_cvtsi128_si32(least)),
                   high = uint32_t(_mm_cvtsi128_si32(most));
    const int left = int16_t(low), lo = int16_t(low >> 16);
    const int right = int16_t(high), hi = int16_t(high >> 16);
#else
    int lo = INT_MAX, hi = INT_MIN, left = INT_MAX, right = INT_MIN;
    for (int k = 0; k < n; ++k) {
        const int x = int16_t(d.at[k]), y = int16_t(d.at[k] >> 16);
        lo = std::min(lo, y), hi = std::max(hi, y);
        left = std::min(left, x), right = std::max(right, x);
    }
#endif
    return noteBox(d, lo, hi, left, right, height);
}

// The draw D of line element E (or of a plane drawn as lines, in wireframe mode), its record
// cleared and its element and start noted by prepareElement.
[[gnu::noinline]] Rows prepareLines(Draw& d, int e, int height) {
    d.count = collectSegments(e, work.xs.data() + d.start, work.ys.data() + d.start);
    d.fill.colour = lineColourOf(e);
    return rowsOf(d, height);
}

// The vertices of plane E in D when they are too many to pack: all of them, in the vertex
// table. Returns its rows.
[[gnu::noinline]] Rows collectLongPlane(Draw& d, int e, int height) {
    d.count =
        collectVertices(e, work.xs.data() + d.start, work.ys.data() + d.start, int(roomOf(e)));
    d.drawn = d.count >= 2;
    return d.drawn ? rowsOf(d, height) : Rows{0, 0};
}

// The draw D of element E (step 2), its vertices from START in the vertex table, but for the
// packed vertices a plane's record already holds; PLANE, given in solid mode, is used for a
// plane. Returns rowsOfDraw of the draw.
inline Rows prepareElement(Draw& d, int e, uint32_t start, int height, const PlaneStart* plane) {
    d.element = e;
    d.start = start;
    d.count = 0;
    d.top = d.bottom = 0;
    d.left = d.right = 0;
    d.carried = d.drawn = d.packed = false;
    d.fill = PlaneFill{0, {}};
    d.plane = plane && scene.elementIsPlane[size_t(e)];
    if (!d.plane) return prepareLines(d, e, height);
    // The fill of the kept vertices is the fill of all of them, as the one-thread frame
    // draws it; a plane with more than the packed room has them all collected.
    Rows rows{0, 0};
    if (plane->kept >= 0) {
        d.drawn = plane->listed >= 2;
        d.packed = true;
        if (d.drawn) rows = boxOfPacked(d, plane->kept, height);
    } else {
        rows = collectLongPlane(d, e, height);
    }
    if (!d.drawn) return rows;
    if (plane->fill.pattern < 0)
        d.carried = true;
    else
        d.fill = plane->fill;
    return rows;
}

// The shade each plane without one of its own takes from the planes drawn before it, as
// choosePlaneFill carries it, over the first COUNT draws of the order (the table may be longer,
// from a larger scene); leaves planeShade as the last plane leaves it. Without CARRIED planes
// only the last plane with a shade matters, found from the end.
void carryShade(int count, bool carriedPlanes) {
    if (!carriedPlanes) {
        for (int i = count - 1; i >= 0; --i) {
            const Draw& d = work.byElement[size_t(work.orderElements[size_t(i)])];
            if (d.plane && d.drawn) {
                shading.planeShade = frameShadeOf(d.element);
                return;
            }
        }
        return;
    }
    double carried = shading.planeShade;
    for (int i = 0; i < count; ++i) {
        Draw& d = work.byElement[size_t(work.orderElements[size_t(i)])];
        if (!d.plane || !d.drawn) continue;
        if (!d.carried) {
            carried = frameShadeOf(d.element);
            continue;
        }
        d.fill = planeFillOf(d.element, carried);
    }
    shading.planeShade = carried;
}

// Rows a place ahead of the one it copies: the elements' rows lie all over their table.
constexpr int placeAhead = 16;

// Rows a..b of the sorted depth table into the drawing order: row k is drawn at position
// ELEMENTS - k (the farthest first).
void placeRows(int a, int b, int elements) {
    const Rows* rows = work.rows.data();
    for (int k = a; k <= b; ++k) {
        const int i = elements - k;
        if (k + placeAhead <= b) __builtin_prefetch(rows + depthElement(k + placeAhead));
        const int e = depthElement(k);
        work.orderElements[size_t(i)] = e;
        work.orderRows[size_t(i)] = rows[e];
    }
}

// Places rows a..b of the sorted depth table once every draw is made, now if they are.
void settleRows(int a, int b, int elements) {
    if (!elementRound.drawsMade.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(elementRound.lock);
        if (!elementRound.drawsMade.load(std::memory_order_relaxed)) {
            elementRound.unplaced.push_back(a), elementRound.unplaced.push_back(b);
            return;
        }
    }
    placeRows(a, b, elements);
}

// Sorts rows a..b of the depth table as sortRange does and settles them: while the range is
// larger than LEAF_ROWS, partitions it, settles the pivot's row, leaves the smaller half to
// any thread and goes on with the larger one.
void sortPart(int a, int b, int leafRows, int elements) {
    for (bool continuing = false; b - a + 1 > leafRows; continuing = true) {
        const int k = partitionRange(a, b, continuing);
        settleRows(k, k, elements);
        int smallA = a, smallB = k - 1, largeA = k + 1, largeB = b;
        if (smallB - smallA > largeB - largeA) std::swap(smallA, largeA), std::swap(smallB, largeB);
        if (smallA <= smallB) {
            std::lock_guard<std::mutex> hold(elementRound.lock);
            elementRound.waiting.push_back(smallA), elementRound.waiting.push_back(smallB);
        }
        a = largeA, b = largeB;
    }
    sortRange(a, b);
    settleRows(a, b, elements);
}

// Takes the part waiting last, if any (counting it as held): its rows in A, B.
bool takePart(int& a, int& b) {
    std::lock_guard<std::mutex> hold(elementRound.lock);
    if (elementRound.waiting.empty()) return false;
    b = elementRound.waiting.back(), elementRound.waiting.pop_back();
    a = elementRound.waiting.back(), elementRound.waiting.pop_back();
    ++elementRound.held;
    return true;
}

// Takes settled rows waiting for the draws, if any, into A, B.
bool takeUnplaced(int& a, int& b) {
    std::lock_guard<std::mutex> hold(elementRound.lock);
    if (elementRound.unplaced.empty()) return false;
    b = elementRound.unplaced.back(), elementRound.unplaced.pop_back();
    a = elementRound.unplaced.back(), elementRound.unplaced.pop_back();
    return true;
}

// Whether the sort has nothing left that any thread holds or may yet leave.
bool sortEnded() {
    std::lock_guard<std::mutex> hold(elementRound.lock);
    return elementRound.held == 0 && elementRound.waiting.empty() && elementRound.unplaced.empty();
}

// Takes the next job of a counted kind: its number, when below COUNT, in J.
inline bool takeJob(std::atomic<int>& next, int count, int& j) {
    if (next.load(std::memory_order_relaxed) >= count) return false;
    j = next.fetch_add(1, std::memory_order_relaxed);
    return j < count;
}

// Ends a job of a counted kind; true for the last of COUNT to end, which sees what every other
// job of the kind wrote (the count is one chain of updates).
inline bool endJob(std::atomic<int>& ended, int count) {
    return ended.fetch_add(1, std::memory_order_acq_rel) + 1 == count;
}

// Room LIST needs past the COUNT positions listMeeting may list: a block of sixteen is stored
// whole.
constexpr int listSlack = 16;

#if defined(QZ_BANDS_AVX512)
const bool hasAvx512 = processorHasAvx512();
#endif

// Whether listMeeting may take AVX-512 where the processor has it (bandsUseWideVectors).
std::atomic<bool> wideVectors{true};

#if defined(QZ_BANDS_AVX512)

// listMeeting with AVX-512: sixteen draws a block, their positions packed into one store.
__attribute__((target("avx512f"))) int listMeetingAvx512(const Rows* rows, int count, int top,
                                                         int bottom, int* list) {
    // A draw's lane holds its top in the low 16 bits and its bottom in the high ones: its
    // bottom lies below the band's top when the lane is above the band's top with all low bits
    // set (no draw reaches past row 32768, so the band's limits are clipped to 16 bits).
    const __m512i bottoms = _mm512_set1_epi32(std::min(bottom, 65535));
    const __m512i belowTop = _mm512_set1_epi32(int(uint32_t(std::min(top, 65535)) << 16 | 0xFFFF));
    const __m512i low = _mm512_set1_epi32(0xFFFF);
    __m512i at = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i step = _mm512_set1_epi32(16);
    int n = 0;
    for (int i = 0; i < count; i += 16, at = _mm512_add_epi32(at, step)) {
        const __mmask16 present =
            count - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - i)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi32(present, rows + i);
        const __mmask16 meets =
            _mm512_mask_cmplt_epu32_mask(present, _mm512_and_si512(v, low), bottoms) &
            _mm512_cmpgt_epu32_mask(v, belowTop);
        _mm512_storeu_si512(list + n, _mm512_maskz_compress_epi32(meets, at));
        n += std::popcount(unsigned(meets));
    }
    return n;
}
#endif

// Lists in LIST the positions of the COUNT draws whose ROWS meet rows top .. bottom - 1 (room
// for COUNT + listSlack in LIST); returns how many. Which draws meet a band is as good as
// random in depth order, so there is no branch per draw: with AVX-512 sixteen draws are tested
// at once and their positions packed into one store; with SSE2 (every x86-64 processor),
// sixteen draws are tested at a time and only those that meet are stored; else every
// position is stored and kept or not.
[[gnu::noinline]] int listMeeting(const Rows* rows, int count, int top, int bottom, int* list) {
#if defined(QZ_BANDS_AVX512)
    if (hasAvx512 && wideVectors.load(std::memory_order_relaxed))
        return listMeetingAvx512(rows, count, top, bottom, list);
#endif
    int n = 0, i = 0;
#if defined(__SSE2__)
    // Unsigned 16-bit comparisons as signed ones of the values with their top bit flipped;
    // no draw reaches past row 32768, so the band's limits are clipped to 16 bits.
    const int bias = 0x8000;
    const __m128i flip = _mm_set1_epi16(int16_t(bias));
    const __m128i bottoms = _mm_set1_epi16(int16_t(std::min(bottom, 65535) - bias));
    const __m128i tops = _mm_set1_epi16(int16_t(std::min(top, 65535) - bias));
    // Even lanes hold a draw's top (it must lie above the band's bottom), odd lanes its
    // bottom (it must lie below the band's top).
    const __m128i topLanes = _mm_set1_epi32(0x0000FFFF),
                  bottomLanes = _mm_set1_epi32(int(0xFFFF0000));
    auto meets = [&](int from) {
        const __m128i v =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + from)), flip);
        const __m128i ok = _mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(v, bottoms), topLanes),
                                        _mm_and_si128(_mm_cmpgt_epi16(v, tops), bottomLanes));
        return uint64_t(uint32_t(_mm_movemask_epi8(ok)));
    };
    for (; i + 16 <= count; i += 16) {
        uint64_t mask = meets(i) | meets(i + 4) << 16 | meets(i + 8) << 32 | meets(i + 12) << 48;
        // Four bits a draw: it meets when all four are set.
        mask &= mask >> 1, mask &= mask >> 2, mask &= 0x1111111111111111;
        for (; mask; mask &= mask - 1)
            list[n++] = i + std::countr_zero(mask) / 4;
    }
#endif
    for (; i < count; ++i) {
        list[n] = i;
        n += int(rows[i].top < bottom) & int(rows[i].bottom > top);
    }
    return n;
}

// Draws D on DC. NULL_PEN tells whether DC's pen is already the null pen of the planes, so
// that a run of planes selects it once. BOX_OPEN: planeCovered has just found D's box open
// under DC's cover mask, so polygon need not test it again.
void drawElement(DeviceContext& dc, const Draw& d, bool& nullPen, bool boxOpen = false) {
    const int16_t* xs = work.xs.data() + d.start;
    const int16_t* ys = work.ys.data() + d.start;
    int16_t packedXs[packedRoom], packedYs[packedRoom];
    if (d.packed) {
        for (int k = 0; k < d.count; ++k)
            packedXs[k] = int16_t(d.at[k]), packedYs[k] = int16_t(d.at[k] >> 16);
        xs = packedXs, ys = packedYs;
    }
    if (d.plane) {
        if (!nullPen) selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
        nullPen = true;
        applyPlaneFill(dc, d.fill);
        if (boxOpen) {
            polygonOpen(dc, xs, ys, d.count);
        } else {
            polygon(dc, xs, ys, d.count);
        }
        return;
    }
    selectPen(dc, PenStyle::solid, 1, d.fill.colour);
    nullPen = false;
    for (int k = 0; k + 1 < d.count; k += 2) {
        moveTo(dc, xs[k], ys[k]);
        lineTo(dc, xs[k + 1], ys[k + 1]);
    }
}

// What every step of a frame in bands reads: the surface, the settings of the frame and the
// counts of its tables.
struct BandPlan {
    int threads, width, height;
    int points, elements, pointRanges;
    bool pointsOn, labelsOn, discsInBands, solid, shadingOn;
    Rgb background;
    // The surface has been cleared this frame (with labels, before the elements); else each
    // band clears its rows just before it draws them. The clear brings the band's pixels into
    // the cache at the string store's speed, and the draws then store into lines there:
    // measured on the sweep at 3840 x 2160, 4 threads, frame means: filling what the planes
    // leave uncovered at the end of each band instead 1.71 ms against 1.43 (the draws alone
    // 570 -> 750 us a thread), the clear by bands beside the depth sort 1.50-1.54 against
    // 1.31-1.38 (points off; 1920 x 1080: 1.14-1.19 against 1.08-1.11).
    bool cleared;
    // The elements are drawn nearest first under COVER (frontToBackFits), over the cleared
    // rows.
    CoverMask* cover;
};

BandPlan planFrame(const DeviceContext& dc) {
    BandPlan f;
    f.threads = frameThreads();
    f.width = dc.target->width, f.height = dc.target->height;
    const uint32_t flags = settings.settingsFlags;
    f.pointsOn = (flags & flagPoints) != 0;
    f.labelsOn = f.pointsOn && (flags & flagLabels);
    f.discsInBands = f.pointsOn && !f.labelsOn;
    f.solid = display.solidMode;
    f.shadingOn = f.solid && (flags & flagShading);
    f.background = display.darkBackground ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    f.points = framePoints(), f.elements = frameElements();
    f.pointRanges = rangesOf(f.points + 1);
    f.cleared = false;
    f.cover = nullptr;
    return f;
}

// Step 1: the projection and guard marks of the points by ranges (a point's marks read only
// its own projection), the boxes of the discs the bands draw, and beside them the layout of
// the vertex table.
void projectPoints(const BandPlan& f) {
    sizeMarks(f.width, f.height);
    const int markRanges = std::max(f.pointRanges, rangesOf(storedPoints()));
    if (int(work.discs.size()) < f.pointRanges) work.discs.resize(size_t(f.pointRanges));
    growTo(work.starts, size_t(f.elements) + 2);
    runJobs(1 + markRanges, [&](int j) {
        if (j == 0) {
            uint32_t next = 0;
            for (int e = 1; e <= f.elements; ++e)
                work.starts[size_t(e)] = next, next += roomOf(e);
            work.starts[size_t(f.elements) + 1] = next;
            return;
        }
        const int r = j - 1;
        if (r < f.pointRanges) {
            std::vector<Disc>& discs = work.discs[size_t(r)];
            discs.clear();
            Disc disc;
            const int first = std::max(1, r * rangeSize),
                      last = std::min(f.points, (r + 1) * rangeSize - 1);
            projectPointRange(first, last);
            if (f.discsInBands)
                for (int i = first; i <= last; ++i)
                    if (discBox(i, f.width, f.height, disc.box)) discs.push_back(disc);
        }
        markPointRange(r * rangeSize, (r + 1) * rangeSize - 1);
    });
}

// The draws of the elements of range R (shades, vertices, fills and rows), their row costs
// added to the differences COST; returns how many planes have no shade of their own.
int prepareRange(const BandPlan& f, int r, long long* cost) {
    const int first = std::max(1, r * rangeSize),
              last = std::min(f.elements, (r + 1) * rangeSize - 1);
    if (f.shadingOn) shadePlaneRange(first, last);
    const size_t from = work.starts[size_t(first)], to = work.starts[size_t(last) + 1];
    claim(work.byElement.data() + first, size_t(last - first + 1));
    claim(work.rows.data() + first, size_t(last - first + 1));
    // In solid mode the vertex table holds only what lines and planes too long to pack write.
    if (!f.solid) {
        claim(work.xs.data() + from, to - from);
        claim(work.ys.data() + from, to - from);
    }
    // The fills by runs, as the one-thread frame makes them: a plane's fill is a chain of
    // divisions, and a short loop over many planes works on several chains at once.
    constexpr int run = 256;
    PlaneFill fills[run];
    int kept[run], listed[run];
    int carried = 0;
    for (int from = first; from <= last; from += run) {
        const int to = std::min(last, from + run - 1);
        if (f.solid) {
            planeFillRange(from, to, f.shadingOn ? shading.planeShades.data() : nullptr, fills);
            collectFillVertexRange(from, to, work.byElement[size_t(from)].at,
                                   int(sizeof(Draw) / sizeof(uint32_t)), packedRoom, kept, listed);
        }
        // Locals: the stores into the records could otherwise be taken to move the tables.
        Draw* draws = work.byElement.data();
        Rows* rowsOfElements = work.rows.data();
        const uint32_t* starts = work.starts.data();
        for (int e = from; e <= to; ++e) {
            const int i = e - from;
            Draw& d = draws[e];
            Rows rows;
            if (f.solid) {
                // LISTED holds a number only where KEPT is not -1.
                const PlaneStart plane{fills[i], kept[i], kept[i] >= 0 ? listed[i] : 0};
                rows = prepareElement(d, e, starts[e], f.height, &plane);
            } else {
                rows = prepareElement(d, e, starts[e], f.height, nullptr);
            }
            rowsOfElements[e] = rows;
            addRowCost(cost, d, rows, f.width);
            carried += d.carried;
        }
    }
    return carried;
}

// Step 2: everything per element and the depth sort, in one round. First the keys, by
// element ranges; the thread that ends the last of them makes the sort's first partition and
// leaves its halves as parts. Then each thread takes a part while any waits (a part
// partitions and leaves its smaller half, or, once small, is sorted whole), else the draws of
// an element range: the sort, which needs only the keys, runs beside the draws instead of
// after them, and no thread waits for its first levels. Settled rows go into the drawing
// order once every draw is made. The thread that makes the last draws cuts the rows into
// drawing bands; then, without the sort, the drawing order is made in element order by
// ranges. Returns whether some plane has no shade of its own.
bool prepareAndSort(const BandPlan& f) {
    const int threads = f.threads, height = f.height, elements = f.elements;
    growTo(work.xs, work.starts[size_t(elements) + 1]);
    growTo(work.ys, work.starts[size_t(elements) + 1]);
    growTo(work.byElement, size_t(elements) + 1);
    growTo(work.rows, size_t(elements) + 1);
    growTo(work.orderElements, size_t(elements));
    growTo(work.orderRows, size_t(elements));
    // A job's row costs are cleared here, not by the job: a job no thread has come for yet
    // when the bands are cut has made no draws.
    if (int(work.rowCosts.size()) < threads) work.rowCosts.resize(size_t(threads));
    for (int j = 0; j < threads; ++j)
        work.rowCosts[size_t(j)].assign(size_t(height) + 1, 0);
    if (f.shadingOn) sizePlaneShades();
    const int ranges = rangesOf(elements + 1);
    const int keyJobs = f.solid ? ranges : 0;
    const int placeJobs = f.solid ? 0 : rangesOf(elements);
    auto placeJob = [&](int r) {
        const int first = r * rangeSize, last = std::min(elements, (r + 1) * rangeSize);
        for (int i = first; i < last; ++i) {
            work.orderElements[size_t(i)] = i + 1;
            work.orderRows[size_t(i)] = work.rows[size_t(i) + 1];
        }
    };
    ElementRound& round = elementRound;
    auto firstPartition = [&] {
        const int k = partitionRange(1, elements);
        settleRows(k, k, elements);
        // The larger half last: it is taken first.
        int halves[2][2] = {{1, k - 1}, {k + 1, elements}};
        if (k - 1 > elements - k) std::swap(halves[0], halves[1]);
        std::lock_guard<std::mutex> hold(round.lock);
        for (const auto& [a, b] : halves)
            if (a <= b) round.waiting.push_back(a), round.waiting.push_back(b);
        --round.held;
    };
    // The settled rows may be placed while the bands are cut: both only read the draws.
    auto drawsMade = [&] {
        {
            std::lock_guard<std::mutex> hold(round.lock);
            round.drawsMade.store(true, std::memory_order_release);
        }
        cutBands(threads, f.width, height, !f.cleared, f.discsInBands ? f.pointRanges : 0, threads);
    };
    // A leaf a thread: a part partitioned by parts costs more than the same rows sorted whole
    // (each part starts the sort's tree anew), and while the last leaves are sorted the other
    // threads make draws (sweep at 3840 x 2160, frame means: 4 threads 1.17-1.25 ms against
    // 1.18-1.28 with four leaves a thread, the sort 178 us a thread against 200; 8 threads
    // 0.80-0.82 against 0.85-0.89; 2 threads 2.08-2.11 against 2.11-2.13).
    const int leafRows = std::max(256, elements / threads);
    round.waiting.clear(), round.unplaced.clear();
    round.held = f.solid && elements > 0 ? 1 : 0;
    round.drawsMade.store(false, std::memory_order_relaxed);
    for (std::atomic<int>* counter : {&round.nextKeyJob, &round.keyJobsEnded, &round.nextElementJob,
                                      &round.elementJobsEnded, &round.nextPlaceJob})
        counter->store(0, std::memory_order_relaxed);
    std::atomic<int> carriedPlanes{0};
    runJobs(threads, [&](int job) {
        long long* cost = work.rowCosts[size_t(job)].data();
        for (;;) {
            int j, a, b;
            if (takeJob(round.nextKeyJob, keyJobs, j)) {
                buildSortKeyRange(std::max(1, j * rangeSize),
                                  std::min(elements, (j + 1) * rangeSize - 1));
                if (endJob(round.keyJobsEnded, keyJobs) && elements > 0) firstPartition();
            } else if (takePart(a, b)) {
                sortPart(a, b, leafRows, elements);
                std::lock_guard<std::mutex> hold(round.lock);
                --round.held;
            } else if (takeJob(round.nextElementJob, ranges, j)) {
                if (const int carried = prepareRange(f, j, cost))
                    carriedPlanes.fetch_add(carried, std::memory_order_relaxed);
                if (endJob(round.elementJobsEnded, ranges)) drawsMade();
            } else if (!round.drawsMade.load(std::memory_order_acquire)) {
                pool::relax();
            } else if (takeUnplaced(a, b)) {
                placeRows(a, b, elements);
            } else if (takeJob(round.nextPlaceJob, placeJobs, j)) {
                placeJob(j);
            } else if (sortEnded()) {
                return;
            } else {
                pool::relax();
            }
        }
    });
    return carriedPlanes.load(std::memory_order_relaxed) > 0;
}

// Asks for the vertices of D that its record does not hold.
inline void prefetchVertices(const Draw& d) {
    if (d.packed) return;
    __builtin_prefetch(work.xs.data() + d.start);
    __builtin_prefetch(work.ys.data() + d.start);
}

// The N draws of the elements of LIST (in drawing order) nearest first under the cover mask
// of BAND's rows.
void drawBandNearestFirst(DeviceContext& band, const BandPlan& f, const int* list, int n) {
    band.cover = f.cover;
    uncoverRows(band);
    bool nullPen = false;
    const Draw* order = work.byElement.data();
    for (int k = n - 1; k >= 0; --k) {
        if (k >= 2 * drawsAhead) __builtin_prefetch(&order[list[k - 2 * drawsAhead]]);
        if (k >= drawsAhead) prefetchVertices(order[list[k - drawsAhead]]);
        const Draw& d = order[list[k]];
        if (!planeCovered(band, d)) drawElement(band, d, nullPen, d.plane);
    }
    band.cover = nullptr;
}

// Band B of step 3: it clears its rows (unless cleared), draws the discs on them, then in drawing
// order every draw that meets its rows, clipped to them (or nearest first under the cover mask).
// The band lists those draws from the small table of rows, then draws them, asking ahead for their
// records.
void drawBand(DeviceContext& dc, const BandPlan& f, int b) {
    const int top = work.bandTops[size_t(b)], bottom = work.bandTops[size_t(b) + 1];
    if (top >= bottom) return;
    DeviceContext band = dc;
    setClipRows(band, top, bottom);
    if (!f.cleared) clearSurface(band, f.background);
    if (f.discsInBands) {
        selectDiscPaint(band);
        for (int r = 0; r < f.pointRanges; ++r)
            for (const Disc& disc : work.discs[size_t(r)])
                if (disc.box[1] < bottom && disc.box[3] > top)
                    ellipse(band, disc.box[0], disc.box[1], disc.box[2], disc.box[3]);
    }
    std::vector<int>& meeting = bandScratch;
    growTo(meeting, size_t(f.elements) + listSlack);
    int* list = meeting.data();
    const int n = listMeeting(work.orderRows.data(), f.elements, top, bottom, list);
    // The positions become the elements drawn there.
    const int* elements = work.orderElements.data();
    for (int k = 0; k < n; ++k)
        list[k] = elements[list[k]];
    if (f.cover) return drawBandNearestFirst(band, f, list, n);
    const Draw* order = work.byElement.data();
    bool nullPen = false;
    for (int k = 0; k < n; ++k) {
        // A draw's record first, and its vertices once the record has arrived: asking for
        // both at once would wait on the record to find the vertices.
        if (k + 2 * drawsAhead < n) __builtin_prefetch(&order[list[k + 2 * drawsAhead]]);
        if (k + drawsAhead < n) prefetchVertices(order[list[k + drawsAhead]]);
        drawElement(band, order[list[k]], nullPen);
    }
}

} // namespace

void bandsUseWideVectors(bool wide) {
    wideVectors.store(wide, std::memory_order_relaxed);
}

void renderInBands(DeviceContext& dc) {
    pool::wake(); // the threads come while the frame is set up
    BandPlan f = planFrame(dc);
    setUpFrame(dc, false);
    projectPoints(f);
    if (f.labelsOn) {
        // The labels share the font cache: the points pass runs here, as on one thread.
        clearSurface(dc, f.background);
        drawPointRange(dc, 1, f.points, false);
        f.cleared = true;
    }
    if (frontToBackFits(dc)) f.cover = &frameCover(dc);
    const bool carriedPlanes = prepareAndSort(f);
    if (f.shadingOn) carryShade(f.elements, carriedPlanes);
    runJobs(int(work.bandTops.size()) - 1, [&](int b) { drawBand(dc, f, b); });
}
