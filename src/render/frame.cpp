// The steps of a frame shared by the one-thread renderer and the band-parallel one: set-up,
// discs, point marks and the vertex and segment lists of elements.
#include "render/frame.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/labels.h"
#include "render/renderer.h"
#include "render/shading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const Rgb black{0, 0, 0}, white{255, 255, 255};

// Raster operation and background mode per drawing mode; the target is cleared to black on
// a dark background and to white on a light one.
struct DrawingMode {
    RasterOp rop;
    BkMode bkMode;
};

// [solid: 0 overwrite, 1 combine; 2 wireframe][0 light, 1 dark]
const DrawingMode drawingModes[3][2] = {
    {{RasterOp::copy, BkMode::opaque}, {RasterOp::copy, BkMode::opaque}},
    {{RasterOp::mask, BkMode::opaque}, {RasterOp::merge, BkMode::opaque}},
    {{RasterOp::mask, BkMode::transparent}, {RasterOp::merge, BkMode::transparent}},
};

// What the element passes ask of each point, packed after the projection so that a plane
// reads one small record per corner: the screen position, and three tests.
enum : uint8_t {
    markGuard = 1, // inside the guard window -W..2W, -H..2H
    markFront = 2, // depth greater than nearDepth
    markStart = 4, // not left of -W nor above -H (enough for a plane's first vertex)
};

struct PointMarks {
    std::vector<uint32_t> xy; // x in the low 16 bits, y in the high 16 bits
    std::vector<uint8_t> flags;
};

PointMarks marks;

inline int markX(int p) {
    return int16_t(marks.xy[p]);
}
inline int markY(int p) {
    return int16_t(marks.xy[p] >> 16);
}

// The surface size the marks are taken for (sizeMarks).
int markW = 0, markH = 0;

} // namespace

void setUpFrame(DeviceContext& dc, bool clear) {
    setFrameConstants(dc.target->width, dc.target->height);
    setTrigFromRadians();
    takeDisplayColours();
    const int kind = !display.solidMode ? 2 : (settings.settingsFlags & flagCombine) ? 1 : 0;
    const DrawingMode& mode = drawingModes[kind][display.darkBackground ? 1 : 0];
    setRop2(dc, mode.rop);
    setBkMode(dc, mode.bkMode);
    if (clear) clearSurface(dc, frameBackground());
}

Rgb frameBackground() {
    return display.darkBackground ? black : white;
}

RenderOptions renderOptions;

void resetRenderOptions() {
    renderOptions = RenderOptions{};
}

namespace {

// Counts as far as the tables reach (they always do for a scene built by the loader).
inline int points() {
    return std::min<int>(scene.pointCount, storedPoints() - 1);
}
inline int elements() {
    return std::min<int>(scene.elementCount, storedElements() - 1);
}
inline int slots(int e) {
    return usedSlots(e);
}

} // namespace

bool discBox(int i, int width, int height, int16_t box[4]) {
    const double depth = scene.pointDepth[i];
    const int x = scene.pointScreenX[i], y = scene.pointScreenY[i];
    if (!(scene.pointRadius[i] > 0 && depth > view.nearDepth && 0 <= x && x <= width && 0 <= y &&
          y <= height))
        return false;
    const double radius = view.zoom / depth * scene.pointRadius[i] + 1;
    if (!(radius >= 1)) return false; // a radius of 0 or less (or not a number) draws nothing
    const int r = radius >= 32767 ? 32767 : int(radius);
    box[0] = clampToShort(x - r), box[1] = clampToShort(y - r);
    box[2] = clampToShort(x + r + 1.0), box[3] = clampToShort(y + r + 1.0);
    return true;
}

void drawDisc(DeviceContext& dc, int i) {
    int16_t box[4];
    if (discBox(i, dc.target->width, dc.target->height, box))
        ellipse(dc, box[0], box[1], box[2], box[3]);
}

void selectDiscPaint(DeviceContext& dc) {
    const Rgb discColour = display.darkBackground ? white : black;
    selectPen(dc, PenStyle::solid, 1, discColour);
    selectSolidBrush(dc, discColour);
    setTextColor(dc, discColour);
    setBkColor(dc, discColour);
}

void drawPointRange(DeviceContext& dc, int first, int last, bool project) {
    const bool labels = (settings.settingsFlags & flagLabels) != 0;
    selectDiscPaint(dc);
    for (int i = first; i <= last; ++i) {
        if (project) projectPoint(i);
        drawDisc(dc, i);
        if (labels) drawPointLabel(dc, i);
    }
}

int framePoints() {
    return points();
}
int frameElements() {
    return elements();
}

bool frontToBackFits(const DeviceContext& dc) {
    return renderOptions.frontToBack && display.solidMode && dc.rop == RasterOp::copy &&
           frameElements() >= renderOptions.nearestFirstFrom;
}

namespace {

CoverMask cover;

} // namespace

CoverMask& frameCover(const DeviceContext& dc) {
    sizeCoverMask(cover, dc.target->width, dc.target->height);
    return cover;
}

Rgb lineColourOf(int e) {
    return highlighted(e) ? settings.highlight : display.lineColor;
}

void sizeMarks(int width, int height) {
    markW = width, markH = height;
    const int count = storedPoints();
    if (int(marks.xy.size()) < count) {
        marks.xy.resize(count);
        marks.flags.resize(count);
    }
}

void markPointRange(int first, int last) {
    const int width = markW, height = markH;
    last = std::min(last, storedPoints() - 1);
    for (int p = std::max(first, 0); p <= last; ++p) {
        const int x = scene.pointScreenX[p], y = scene.pointScreenY[p];
        const bool start = x >= -width && y >= -height;
        const bool guard = start && x <= 2 * width && y <= 2 * height;
        const bool front = scene.pointDepth[p] > view.nearDepth;
        marks.xy[p] = uint16_t(x) | uint32_t(uint16_t(y)) << 16;
        marks.flags[p] =
            uint8_t((guard ? markGuard : 0) | (front ? markFront : 0) | (start ? markStart : 0));
    }
}

void projectAndMarkRange(int first, int last) {
    // In blocks small enough that the marks read what the projection wrote from the nearest
    // cache, and large enough that each block's loops run long.
    constexpr int block = 512;
    for (int from = first; from <= last; from += block) {
        const int to = std::min(last, from + block - 1);
        projectPointRange(from, to);
        markPointRange(from, to);
    }
}

namespace {

// collectVertices; ROOMY tells that ROOM holds every vertex the list can give (its slots and
// the first point again), so that the loop need not test it.
template <bool roomy> int collectVerticesOf(int e, int16_t* xs, int16_t* ys, int room) {
    // Locals: the stores into xs and ys could otherwise be taken to change the tables.
    const int count = slots(e);
    const unsigned stored = unsigned(storedPoints());
    const int16_t* list = &elementPoint(e, 0);
    const uint8_t* flags = marks.flags.data();
    const uint32_t* xy = marks.xy.data();
    auto pointAt = [&](int slot) {
        const int q = list[slot];
        return unsigned(q) < stored ? q : 0;
    };
    int n = 0;
    int p = pointAt(1);
    if ((flags[p] & markStart) && room > 0) {
        xs[0] = int16_t(xy[p]), ys[0] = int16_t(xy[p] >> 16);
        n = 1;
    }
    for (int k = 1; k <= count && (roomy || n < room); ++k) {
        const int c = pointAt(k);
        if ((flags[p] & markGuard) &&
            (flags[c] & (markGuard | markFront)) == (markGuard | markFront)) {
            xs[n] = int16_t(xy[c]), ys[n] = int16_t(xy[c] >> 16);
            ++n;
        }
        p = c;
    }
    return n;
}

} // namespace

int collectVertices(int e, int16_t* xs, int16_t* ys, int room) {
    return room > slots(e) ? collectVerticesOf<true>(e, xs, ys, room)
                           : collectVerticesOf<false>(e, xs, ys, room);
}

namespace {

// The tables fillVertices reads, taken once for a run of elements: the compiler would
// read them again for every element, after every store of a vertex.
struct FillTables {
    const uint8_t* flags;
    const uint32_t* xy;
    const int16_t* slots;
    const SlotBlock* blocks;
    const int16_t* counts;
    unsigned stored;
};

FillTables fillTables() {
    return FillTables{marks.flags.data(),
                      marks.xy.data(),
                      scene.elementPoints.data(),
                      scene.elementSlots.data(),
                      scene.elementPointCount.data(),
                      unsigned(storedPoints())};
}

// The vertices of element E as collectFillVertexRange gives them, with the tables T: into AT
// (room for ROOM), their number (or -1), and what collectVertices would list in LISTED.
inline int fillVertices(const FillTables& t, int e, uint32_t* at, int room, int& listed) {
    // The flags of the point before are carried along.
    const int count = std::min<int>(t.counts[e], t.blocks[e].room - 1); // usedSlots
    const int16_t* list = t.slots + t.blocks[e].start;
    auto pointAt = [&](int slot) {
        const int q = list[slot];
        return unsigned(q) < t.stored ? q : 0;
    };
    int n = 0, all = 0;
    uint32_t last = 0; // the last vertex kept
    int p = pointAt(1);
    unsigned before = t.flags[p];
    if (before & markStart) {
        if (room == 0) return -1;
        at[0] = last = t.xy[p];
        n = all = 1;
    }
    for (int k = 1; k <= count; ++k) {
        const int c = pointAt(k);
        const unsigned now = t.flags[c];
        if ((before & markGuard) && (now & (markGuard | markFront)) == (markGuard | markFront)) {
            const uint32_t v = t.xy[c];
            ++all;
            if (n == 0 || v != last) {
                if (n == room) return -1;
                at[n++] = last = v;
            }
        }
        before = now;
    }
    listed = all;
    if (n > 1 && last == at[0]) --n;
    return n;
}

} // namespace

void collectFillVertexRange(int first, int last, uint32_t* at, int stride, int room, int* kept,
                            int* listed) {
    const FillTables t = fillTables();
    for (int e = first, i = 0; e <= last; ++e, ++i, at += stride)
        kept[i] = fillVertices(t, e, at, room, listed[i]);
}

int elementSlots(int e) {
    return slots(e);
}

int collectSegments(int e, int16_t* xs, int16_t* ys) {
    int n = 0;
    int p = pointOf(e, 1);
    for (int k = 1; k <= slots(e); ++k) {
        const int c = pointOf(e, k);
        if ((marks.flags[p] & markGuard) &&
            (marks.flags[c] & (markGuard | markFront)) == (markGuard | markFront)) {
            xs[n] = int16_t(markX(p)), ys[n] = int16_t(markY(p));
            xs[n + 1] = int16_t(markX(c)), ys[n + 1] = int16_t(markY(c));
            n += 2;
        }
        p = c;
    }
    return n;
}

const uint32_t* markPositions() {
    return marks.xy.data();
}
const uint8_t* markFlags() {
    return marks.flags.data();
}
