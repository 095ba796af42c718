// Polygon, fill mode ALTERNATE: an exact even-odd scanline fill sampled at integer pixel
// positions, then the outline with the line rule.
#include "platform/gdi_paint.h"

#include <algorithm>
#include <vector>

namespace gdi {

namespace {

// A non-horizontal edge from its upper end to its lower end, active on rows yt .. yb - 1.
// On the current row it crosses at x = fx + rx / dy exactly (0 <= rx < dy); each row down
// adds stepX + stepR / dy. With 16-bit vertices every field fits 32 bits; only starting an
// edge needs 64.
struct Edge {
    int yt, yb, xt;
    int fx, rx, dy, stepX, stepR;
};

// Scratch tables reused by every call, so a polygon allocates only when it has more edges
// than any before it.
std::vector<Edge> edges;
std::vector<Edge> active;
std::vector<int> crossings;

// Puts edge E on row Y (yt <= y < yb), computing its crossing exactly.
void startEdge(Edge& e, int y) {
    const long long dx = (long long)e.stepX * e.dy + e.stepR;
    const long long num = (long long)(y - e.yt) * dx;
    const long long whole = floorDiv(num, e.dy);
    e.fx = int(e.xt + whole);
    e.rx = int(num - whole * e.dy);
}

// Collects the edges of the closed vertex list, sorted by upper row. Returns the rows
// spanned (yMin .. yMax - 1).
void collectEdges(const int16_t* xs, const int16_t* ys, int count, int& yMin, int& yMax) {
    edges.clear();
    // Room for every edge the vertex list can have, whatever the view: the scratch then
    // grows only with the longest vertex list, never again on a later frame.
    if (edges.capacity() < size_t(count)) {
        edges.reserve(size_t(count));
        active.reserve(size_t(count));
        crossings.reserve(size_t(count));
    }
    yMin = 1 << 20, yMax = -(1 << 20);
    for (int i = 0; i < count; ++i) {
        const int j = i == 0 ? count - 1 : i - 1;
        int xa = xs[j], ya = ys[j], xb = xs[i], yb = ys[i];
        if (ya == yb) continue;
        if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
        const int dy = yb - ya, dx = xb - xa;
        const int stepX = int(floorDiv(dx, dy));
        edges.push_back(Edge{ya, yb, xa, xa, 0, dy, stepX, dx - stepX * dy});
        yMin = std::min(yMin, ya);
        yMax = std::max(yMax, yb);
    }
    // Insertion sort: most polygons have three or four edges.
    for (size_t i = 1; i < edges.size(); ++i) {
        const Edge e = edges[i];
        size_t j = i;
        for (; j > 0 && edges[j - 1].yt > e.yt; --j)
            edges[j] = edges[j - 1];
        edges[j] = e;
    }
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

// Rows y0 .. y1 - 1 between the two active edges; STORE(row, x0, n, y) paints a span. Local
// copies keep the edges in registers across the stores.
template <class Store> void fillBetweenTwo(int w, uint32_t* row, int y0, int y1, Store store) {
    Edge a = active[0], b = active[1];
    for (int y = y0; y < y1; ++y, row += w) {
        const int ca = firstColumn(a), cb = firstColumn(b);
        const int x0 = std::max(std::min(ca, cb), 0), x1 = std::min(std::max(ca, cb), w);
        if (x0 < x1) {
            // Rows lie a stride apart, far beyond what the caches keep of a large surface:
            // ask for the row after next while this one is stored.
            if (y + 2 < y1) __builtin_prefetch(row + 2 * w + x0, 1);
            store(row, x0, x1 - x0, y);
        }
        stepEdge(a), stepEdge(b);
    }
    active[0] = a, active[1] = b;
}

// Rows y0 .. y1 - 1 with the same active edges. Pixel x of a row is inside when an odd number
// of edges cross at or left of x, that is at a crossing whose ceiling is <= x: spans run from
// each odd-numbered sorted ceiling to the next. Two edges, the common case, need no sort.
void fillRows(Surface& surface, const Paint& paint, int y0, int y1) {
    const int w = surface.width;
    if (active.size() == 2) {
        uint32_t* row = surface.pixels.data() + size_t(y0) * size_t(w);
        if (paint.rop == RasterOp::copy && !paint.patterned) {
            const uint32_t colour = paint.rows[0][0];
            fillBetweenTwo(w, row, y0, y1, [colour](uint32_t* r, int x, int n, int) {
                fillPixels(r + x, size_t(n), colour);
            });
        } else {
            const SpanRoutine routine = spanRoutineFor(paint);
            fillBetweenTwo(w, row, y0, y1, [&](uint32_t* r, int x, int n, int y) {
                routine(r + x, n, spanSource(paint, y, x));
            });
        }
        return;
    }
    crossings.resize(active.size());
    for (int y = y0; y < y1; ++y) {
        for (size_t i = 0; i < active.size(); ++i) {
            // Insertion sort as the crossings come: their order changes little between rows.
            const int c = firstColumn(active[i]);
            size_t j = i;
            for (; j > 0 && crossings[j - 1] > c; --j)
                crossings[j] = crossings[j - 1];
            crossings[j] = c;
            stepEdge(active[i]);
        }
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int x0 = std::max(crossings[i], 0), x1 = std::min(crossings[i + 1], w);
            if (x0 < x1) paintSpan(surface, paint, y, x0, x1);
        }
    }
}

// Runs the rows of the polygon on the surface in stretches between the rows where an edge
// starts or ends.
void fillInterior(Surface& surface, const Paint& paint, const int16_t* xs, const int16_t* ys,
                  int count) {
    int yMin, yMax;
    collectEdges(xs, ys, count, yMin, yMax);
    const int top = std::max(yMin, 0), bottom = std::min(yMax, surface.height);
    active.clear();
    size_t next = 0;
    for (int y = top; y < bottom;) {
        for (; next < edges.size() && edges[next].yt <= y; ++next) {
            if (edges[next].yb <= y) continue;
            active.push_back(edges[next]);
            startEdge(active.back(), y);
        }
        std::erase_if(active, [y](const Edge& e) { return e.yb <= y; });
        int until = next < edges.size() ? std::min(bottom, edges[next].yt) : bottom;
        for (const Edge& e : active)
            until = std::min(until, e.yb);
        fillRows(surface, paint, y, until);
        y = until;
    }
}

} // namespace

} // namespace gdi

void polygon(DeviceContext& dc, const int16_t* xs, const int16_t* ys, int count) {
    if (!dc.target || count < 2) return;
    gdi::Paint paint;
    if (dc.brushKind != BrushKind::null) {
        gdi::brushPaint(dc, paint);
        gdi::fillInterior(*dc.target, paint, xs, ys, count);
    }
    if (dc.penStyle != PenStyle::null) {
        gdi::penPaint(dc, paint);
        for (int i = 0; i < count; ++i) {
            const int j = i + 1 == count ? 0 : i + 1;
            gdi::drawLine(*dc.target, paint, xs[i], ys[i], xs[j], ys[j]);
        }
    }
}
