// The frame drawn by several threads, byte for byte the frame of one thread.
//
// Rounds of jobs, each round over the pool:
//   1. projection of the points, by point ranges (noting the boxes of their discs);
//   2. guard marks by point ranges, depth keys by element ranges, vertex-table offsets;
//   3. the shades, vertices, fills and rows of every element by element ranges, beside the
//      first partitions of the depth sort; then the sort's parts at once, beside the clear by
//      bands (when nothing comes before the elements);
//   4. the drawing order gathered by position ranges;
// then, on the calling thread, the plane shade carried in drawing order to the planes that
// have none of their own, and the rows cut into bands of about equal cost; and last
//   5. the bands: each clears its rows, draws the discs on them, then in drawing order every
//      element whose rows meet its own, clipped to its rows.
// A pixel lies in one band and sees the same operations in the same order as on one thread,
// so raster operations that make order visible (OR, AND) give the same result. Labels share
// the font cache, which is not made for threads: with labels on, the points pass runs on the
// calling thread before the elements, as on one thread.
#include "render/bands.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/pool.h"
#include "render/shading.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// What the bands draw for one element.
struct Draw {
    int element = 0;
    uint32_t start = 0;      // first vertex in the frame's vertex table
    int count = 0;           // plane vertices, or line segment ends (two a segment)
    int top = 0, bottom = 0; // rows it paints; none when top >= bottom
    int rowCost = 0;         // estimated cost of one of its rows (bands are cut by it)
    bool plane = false;      // filled as a plane (solid mode), else drawn as lines
    bool carried = false;    // a plane without a shade of its own this frame
    uint8_t pattern = 0;     // plane fill pattern, 0 a solid brush
    Rgb colour{};            // plane fill colour or line colour
    double shade = 0;        // a plane's own shade (shading on, not carried)
};

// The ellipse box of a disc.
struct Disc {
    int16_t box[4];
};

// Rows top .. bottom - 1 that a draw paints (0, 0 for none).
struct Rows {
    int top, bottom;
};

// Per-frame tables; they grow to the largest scene drawn and never shrink, so that frames
// allocate nothing once the first one has run.
struct BandFrame {
    std::vector<uint32_t> starts;         // per element: its first vertex
    std::vector<int16_t> xs, ys;          // vertex table
    std::vector<Draw> byElement, order;   // per element, and in drawing order
    std::vector<Rows> orderRows;          // the rows of each draw of `order`
    std::vector<std::vector<Disc>> discs; // per point range: the discs of its points
    std::vector<int> sortParts;           // parts of the depth table to sort: first, last
    std::vector<long long> rowCosts;      // per row: the estimated cost of drawing it
    std::vector<int> bandTops;            // drawing bands: band b is rows bandTops[b] ..
                                          // bandTops[b + 1] - 1
};

BandFrame work;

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

// Room in the vertex table for element E: a plane stores at most its slots and one more, a
// line element two ends a segment.
inline uint32_t roomOf(int e) {
    return uint32_t(2 * elementSlots(e) + 1);
}

// Costs of a row of a drawing band, in about the time of a short span: a span or a line's
// pixels on the row, and the pixels of a wide span in blocks; rows to clear cost their width.
constexpr int spanCost = 4, pixelsPerCost = 16;

void rowsOf(Draw& d, int width, int height) {
    if (d.count < 2) return;
    const int16_t* xs = work.xs.data() + d.start;
    const int16_t* ys = work.ys.data() + d.start;
    int lo = ys[0], hi = ys[0], left = xs[0], right = xs[0];
    for (int k = 1; k < d.count; ++k) {
        lo = std::min<int>(lo, ys[k]), hi = std::max<int>(hi, ys[k]);
        left = std::min<int>(left, xs[k]), right = std::max<int>(right, xs[k]);
    }
    // A plane's interior ends above its lowest vertex; a line may paint the row of its
    // lowest end.
    if (!d.plane) ++hi;
    d.top = std::max(lo, 0), d.bottom = std::min(hi, height);
    const int wide = std::min(right, width) - std::max(left, 0);
    d.rowCost = spanCost * (d.plane ? 1 : d.count / 2) + std::max(wide, 0) / pixelsPerCost;
}

// Cuts the rows into BANDS bands of about equal cost (rows that must be cleared count their
// width, discs and draws their spans), so that a scene on part of the surface still spreads
// over every thread; the cut changes only who draws a row, never what it becomes.
void cutBands(int bands, int width, int height, bool clearRows, int pointRanges, int elements) {
    std::vector<long long>& cost = work.rowCosts;
    cost.assign(size_t(height) + 1, 0);
    const long long rowCost = 1 + (clearRows ? width / pixelsPerCost : 0);
    for (int i = 0; i < elements; ++i) {
        const Draw& d = work.order[size_t(i)];
        if (d.top >= d.bottom) continue;
        cost[size_t(d.top)] += d.rowCost, cost[size_t(d.bottom)] -= d.rowCost;
    }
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
    std::vector<int>& tops = work.bandTops;
    tops.assign(1, 0);
    long long done = 0;
    for (int y = 0; y < height; ++y) {
        done += cost[size_t(y)];
        // Band k ends at the first row where the cost so far reaches k / bands of the total.
        if (int(tops.size()) < bands && done * bands >= total * (long long)tops.size())
            tops.push_back(y + 1);
    }
    if (tops.back() != height) tops.push_back(height);
}

// The draw of element E (step 3).
void prepareElement(int e, bool solid, bool shadingOn, int width, int height) {
    Draw& d = work.byElement[size_t(e)];
    d = Draw{};
    d.element = e;
    d.start = work.starts[size_t(e)];
    int16_t* xs = work.xs.data() + d.start;
    int16_t* ys = work.ys.data() + d.start;
    d.plane = solid && scene.elementIsPlane[e];
    if (!d.plane) {
        d.count = collectSegments(e, xs, ys);
        d.colour = lineColourOf(e);
        rowsOf(d, width, height);
        return;
    }
    d.count = collectVertices(e, xs, ys, int(roomOf(e)));
    if (d.count < 2) return;
    rowsOf(d, width, height);
    if (shadingOn) {
        const double shade = frameShadeOf(e);
        if (!(shade == shade)) {
            d.carried = true;
            return;
        }
        d.shade = shade;
    }
    const PlaneFill fill = planeFillOf(e, d.shade);
    d.pattern = uint8_t(fill.pattern), d.colour = fill.colour;
}

// The shade each plane without one of its own takes from the planes drawn before it, as
// choosePlaneFill carries it, over the first COUNT draws of the order (the table may be longer,
// from a larger scene); leaves planeShade as the last plane leaves it.
void carryShade(int count) {
    double carried = shading.planeShade;
    for (int i = 0; i < count; ++i) {
        Draw& d = work.order[size_t(i)];
        if (!d.plane || d.count < 2) continue;
        if (!d.carried) {
            carried = d.shade;
            continue;
        }
        const PlaneFill fill = planeFillOf(d.element, carried);
        d.pattern = uint8_t(fill.pattern), d.colour = fill.colour;
    }
    shading.planeShade = carried;
}

// Largest part first, so that no thread starts a long sort last. Few parts: insertion sort.
void sortPartsBySize() {
    std::vector<int>& parts = work.sortParts;
    const size_t n = parts.size() / 2;
    for (size_t i = 1; i < n; ++i) {
        const int a = parts[2 * i], b = parts[2 * i + 1];
        size_t j = i;
        for (; j > 0 && parts[2 * j - 1] - parts[2 * j - 2] < b - a; --j)
            parts[2 * j] = parts[2 * j - 2], parts[2 * j + 1] = parts[2 * j - 1];
        parts[2 * j] = a, parts[2 * j + 1] = b;
    }
}

void drawElement(DeviceContext& dc, const Draw& d) {
    const int16_t* xs = work.xs.data() + d.start;
    const int16_t* ys = work.ys.data() + d.start;
    if (d.plane) {
        selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
        applyPlaneFill(dc, PlaneFill{d.pattern, d.colour});
        polygon(dc, xs, ys, d.count);
        return;
    }
    selectPen(dc, PenStyle::solid, 1, d.colour);
    for (int k = 0; k + 1 < d.count; k += 2) {
        moveTo(dc, xs[k], ys[k]);
        lineTo(dc, xs[k + 1], ys[k + 1]);
    }
}

} // namespace

void renderInBands(DeviceContext& dc) {
    const int threads = frameThreads();
    const int width = dc.target->width, height = dc.target->height;
    const uint32_t flags = settings.settingsFlags;
    const bool pointsOn = (flags & flagPoints) != 0, labelsOn = pointsOn && (flags & flagLabels);
    const bool solid = display.solidMode, shadingOn = solid && (flags & flagShading);
    const Rgb background = display.darkBackground ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    setUpFrame(dc, false);
    const int points = framePoints(), elements = frameElements();

    // 1. Projection.
    const int pointRanges = rangesOf(points + 1);
    if (int(work.discs.size()) < pointRanges) work.discs.resize(size_t(pointRanges));
    runJobs(pointRanges, [&](int r) {
        std::vector<Disc>& discs = work.discs[size_t(r)];
        discs.clear();
        Disc disc;
        const int first = std::max(1, r * rangeSize),
                  last = std::min(points, (r + 1) * rangeSize - 1);
        for (int i = first; i <= last; ++i) {
            projectPoint(i);
            if (pointsOn && !labelsOn && discBox(i, width, height, disc.box)) discs.push_back(disc);
        }
    });
    bool cleared = false;
    if (labelsOn) {
        clearSurface(dc, background);
        drawPointRange(dc, 1, points, false);
        cleared = true;
    }
    const bool discsInBands = pointsOn && !labelsOn;

    // 2. Guard marks, depth keys and the vertex table's layout.
    sizeMarks(width, height);
    const int markRanges = rangesOf(storedPoints()), keyRanges = solid ? rangesOf(elements + 1) : 0;
    growTo(work.starts, size_t(elements) + 2);
    runJobs(1 + markRanges + keyRanges, [&](int j) {
        if (j == 0) {
            uint32_t next = 0;
            for (int e = 1; e <= elements; ++e)
                work.starts[size_t(e)] = next, next += roomOf(e);
            work.starts[size_t(elements) + 1] = next;
        } else if (j <= markRanges) {
            const int r = j - 1;
            markPointRange(r * rangeSize, (r + 1) * rangeSize - 1);
        } else {
            const int r = j - 1 - markRanges;
            buildSortKeyRange(r * rangeSize, (r + 1) * rangeSize - 1);
        }
    });
    growTo(work.xs, work.starts[size_t(elements) + 1]);
    growTo(work.ys, work.starts[size_t(elements) + 1]);
    growTo(work.byElement, size_t(elements) + 1);
    growTo(work.order, size_t(elements));
    growTo(work.orderRows, size_t(elements));
    if (shadingOn) sizePlaneShades();

    // Bands: a few per thread, so that a thread done with a light band takes another.
    const int bandRows = height > 0 ? std::max(8, (height + 3 * threads - 1) / (3 * threads)) : 1;
    const int bands = height > 0 ? (height + bandRows - 1) / bandRows : 0;
    auto bandContext = [&](int b) {
        DeviceContext band = dc;
        setClipRows(band, b * bandRows, std::min(height, (b + 1) * bandRows));
        return band;
    };

    // 3. Everything per element, beside the first partitions of the sort; then the sort's
    // parts, largest first, beside the clear (when discs need no band).
    work.sortParts.clear();
    const int elementRanges = rangesOf(elements + 1);
    runJobs(1 + elementRanges, [&](int j) {
        if (j == 0) {
            if (!solid) return;
            splitSortRange(1, elements, std::max(4096, elements / (2 * threads)), 4 * threads,
                           work.sortParts);
            sortPartsBySize();
            return;
        }
        --j;
        const int first = std::max(1, j * rangeSize),
                  last = std::min(elements, (j + 1) * rangeSize - 1);
        if (shadingOn) shadePlaneRange(first, last);
        for (int e = first; e <= last; ++e)
            prepareElement(e, solid, shadingOn, width, height);
    });
    const bool clearHere = !cleared && !discsInBands;
    const int sortJobs = int(work.sortParts.size() / 2), clearJobs = clearHere ? bands : 0;
    runJobs(sortJobs + clearJobs, [&](int j) {
        if (j < sortJobs) {
            sortRange(work.sortParts[size_t(2 * j)], work.sortParts[size_t(2 * j + 1)]);
            return;
        }
        DeviceContext band = bandContext(j - sortJobs);
        clearSurface(band, background);
    });
    cleared = cleared || clearHere;

    // 4. Drawing order: solid mode from the farthest position down, else element order.
    const int orderRanges = rangesOf(elements);
    runJobs(orderRanges, [&](int r) {
        const int first = r * rangeSize, last = std::min(elements, (r + 1) * rangeSize);
        for (int i = first; i < last; ++i) {
            const int e = solid ? scene.depthOrder[2 * (elements - i) + 1] : i + 1;
            if (solid && i + 16 < last)
                __builtin_prefetch(
                    &work.byElement[size_t(scene.depthOrder[2 * (elements - i - 16) + 1])]);
            const Draw& d = work.byElement[size_t(e)];
            work.order[size_t(i)] = d;
            work.orderRows[size_t(i)] = d.top < d.bottom ? Rows{d.top, d.bottom} : Rows{0, 0};
        }
    });
    if (shadingOn) carryShade(elements);

    // 5. The bands, cut by their cost.
    cutBands(bands, width, height, !cleared, discsInBands ? pointRanges : 0, elements);
    runJobs(int(work.bandTops.size()) - 1, [&](int b) {
        const int top = work.bandTops[size_t(b)], bottom = work.bandTops[size_t(b) + 1];
        if (top >= bottom) return;
        DeviceContext band = dc;
        setClipRows(band, top, bottom);
        if (!cleared) clearSurface(band, background);
        if (discsInBands) {
            selectDiscPaint(band);
            for (int r = 0; r < pointRanges; ++r)
                for (const Disc& disc : work.discs[size_t(r)])
                    if (disc.box[1] < bottom && disc.box[3] > top)
                        ellipse(band, disc.box[0], disc.box[1], disc.box[2], disc.box[3]);
        }
        // Binned by rows: the band lists, without a branch per draw (which draws meet a band
        // is as good as random in depth order), the draws that meet its rows from the small
        // table of rows, then draws them, asking ahead for their records.
        std::vector<int>& meeting = bandScratch;
        growTo(meeting, size_t(elements));
        int* list = meeting.data();
        const Rows* rows = work.orderRows.data();
        int n = 0;
        for (int i = 0; i < elements; ++i) {
            list[n] = i;
            n += int(rows[i].top < bottom) & int(rows[i].bottom > top);
        }
        const Draw* order = work.order.data();
        for (int k = 0; k < n; ++k) {
            if (k + drawsAhead < n) {
                const Draw& ahead = order[list[k + drawsAhead]];
                __builtin_prefetch(&ahead);
                __builtin_prefetch(work.xs.data() + ahead.start);
                __builtin_prefetch(work.ys.data() + ahead.start);
            }
            drawElement(band, order[list[k]]);
        }
    });
}
