// Polygon, fill mode ALTERNATE: an exact even-odd scanline fill sampled at integer pixel
// positions, then the outline with the line rule.
#include "platform/gdi_paint.h"

#include <algorithm>
#include <vector>

namespace gdi {

namespace {

// A non-horizontal edge from its upper end (xt, yt) to its lower end, active on rows
// yt .. yb - 1. On the current row it crosses at x = fx + rx / dy exactly (0 <= rx < dy);
// each row down adds stepX + stepR / dy.
struct Edge {
    int yt, yb;
    long long fx, rx, dy, stepX, stepR;
};

// Scratch tables reused by every call, so a polygon allocates only when it has more edges
// than any before it.
std::vector<Edge> edges;
std::vector<Edge> active;
std::vector<long long> crossings;

// Puts edge E on row Y (yt <= y < yb), computing its crossing exactly in 64 bits.
void startEdge(Edge& e, int y, long long xt, long long dx) {
    const long long num = (long long)(y - e.yt) * dx;
    const long long whole = floorDiv(num, e.dy);
    e.fx = xt + whole;
    e.rx = num - whole * e.dy;
}

// Collects the edges of the closed vertex list, sorted by upper row. Returns the rows
// spanned (yMin .. yMax - 1).
void collectEdges(const int16_t* xs, const int16_t* ys, int count, int& yMin, int& yMax) {
    edges.clear();
    yMin = 1 << 20, yMax = -(1 << 20);
    for (int i = 0; i < count; ++i) {
        const int j = i == 0 ? count - 1 : i - 1;
        int xa = xs[j], ya = ys[j], xb = xs[i], yb = ys[i];
        if (ya == yb) continue;
        if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
        Edge e{ya, yb, xa, 0, yb - ya, 0, 0};
        const long long dx = xb - xa;
        e.stepX = floorDiv(dx, e.dy);
        e.stepR = dx - e.stepX * e.dy;
        edges.push_back(e);
        yMin = std::min(yMin, ya);
        yMax = std::max(yMax, yb);
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yt < b.yt; });
}

// Pixel x of row y is inside when an odd number of active edges cross at or left of x, that
// is at a crossing whose ceiling is <= x: spans run from each odd-numbered sorted ceiling to
// the next.
void fillRow(Surface& surface, const Paint& paint, int y) {
    crossings.clear();
    for (Edge& e : active) {
        crossings.push_back(e.fx + (e.rx != 0));
        e.fx += e.stepX;
        e.rx += e.stepR;
        if (e.rx >= e.dy) ++e.fx, e.rx -= e.dy;
    }
    // Insertion sort: the order changes little from row to row.
    for (size_t i = 1; i < crossings.size(); ++i)
        for (size_t j = i; j > 0 && crossings[j] < crossings[j - 1]; --j)
            std::swap(crossings[j], crossings[j - 1]);
    const long long w = surface.width;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const long long x0 = std::max(crossings[i], 0LL), x1 = std::min(crossings[i + 1], w);
        if (x0 < x1) paintSpan(surface, paint, y, int(x0), int(x1));
    }
}

void fillInterior(Surface& surface, const Paint& paint, const int16_t* xs, const int16_t* ys,
                  int count) {
    int yMin, yMax;
    collectEdges(xs, ys, count, yMin, yMax);
    const int top = std::max(yMin, 0), bottom = std::min(yMax, surface.height);
    active.clear();
    size_t next = 0;
    for (int y = top; y < bottom; ++y) {
        for (; next < edges.size() && edges[next].yt <= y; ++next) {
            Edge e = edges[next];
            if (e.yb <= y) continue;
            // fx holds the upper end's x until the edge is started on its first row.
            startEdge(e, y, e.fx, e.stepX * e.dy + e.stepR);
            active.push_back(e);
        }
        std::erase_if(active, [y](const Edge& e) { return e.yb <= y; });
        fillRow(surface, paint, y);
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
