// The scene renderer: frame set-up, points pass, solid depth-sorted elements, wireframe.
#include "render/renderer.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/depth.h"
#include "render/labels.h"
#include "render/shading.h"

#include <algorithm>
#include <cstdint>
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

void setUpFrame(DeviceContext& dc) {
    setFrameConstants(dc.target->width, dc.target->height);
    setTrigFromRadians();
    takeDisplayColours();
    const int kind = !display.solidMode ? 2 : (settings.settingsFlags & flagCombine) ? 1 : 0;
    const DrawingMode& mode = drawingModes[kind][display.darkBackground ? 1 : 0];
    setRop2(dc, mode.rop);
    setBkMode(dc, mode.bkMode);
    clearSurface(dc, display.darkBackground ? black : white);
}

// Counts as far as the tables reach (they always do for a scene built by the loader).
inline int points() {
    return std::min<int>(scene.pointCount, storedPoints() - 1);
}
inline int elements() {
    return std::min<int>(scene.elementCount, storedElements() - 1);
}
inline int slots(int e) {
    return std::min<int>(scene.elementPointCount[e], scene.slotStride - 1);
}

void drawDisc(DeviceContext& dc, int i) {
    const double depth = scene.pointDepth[i];
    const int x = scene.pointScreenX[i], y = scene.pointScreenY[i];
    const int width = dc.target->width, height = dc.target->height;
    if (!(scene.pointRadius[i] > 0 && depth > view.nearDepth && 0 <= x && x <= width && 0 <= y &&
          y <= height))
        return;
    const double radius = view.zoom / depth * scene.pointRadius[i] + 1;
    if (!(radius >= 1)) return; // a radius of 0 or less (or not a number) draws nothing
    const int r = radius >= 32767 ? 32767 : int(radius);
    ellipse(dc, clampToShort(x - r), clampToShort(y - r), clampToShort(x + r + 1.0),
            clampToShort(y + r + 1.0));
}

void pointsPass(DeviceContext& dc) {
    if (!(settings.settingsFlags & flagPoints)) {
        for (int i = 1; i <= points(); ++i)
            projectPoint(i);
        return;
    }
    const Rgb discColour = display.darkBackground ? white : black;
    const bool labels = (settings.settingsFlags & flagLabels) != 0;
    selectPen(dc, PenStyle::solid, 1, discColour);
    selectSolidBrush(dc, discColour);
    setTextColor(dc, discColour);
    setBkColor(dc, discColour);
    for (int i = 1; i <= points(); ++i) {
        projectPoint(i);
        drawDisc(dc, i);
        if (labels) drawPointLabel(dc, i);
    }
}

// The segments of element E's point list in the current pen: each kept segment lies with
// both ends in the guard window and ends in a point in front of nearDepth.
void drawSegments(DeviceContext& dc, int e) {
    int p = pointOf(e, 1);
    for (int k = 1; k <= slots(e); ++k) {
        const int c = pointOf(e, k);
        if ((marks.flags[p] & markGuard) &&
            (marks.flags[c] & (markGuard | markFront)) == (markGuard | markFront)) {
            moveTo(dc, markX(p), markY(p));
            lineTo(dc, markX(c), markY(c));
        }
        p = c;
    }
}

void drawLineElement(DeviceContext& dc, int e) {
    selectPen(dc, PenStyle::solid, 1, highlighted(e) ? settings.highlight : display.lineColor);
    drawSegments(dc, e);
}

} // namespace

void markPoints(int width, int height) {
    const int count = storedPoints();
    if (int(marks.xy.size()) < count) {
        marks.xy.resize(count);
        marks.flags.resize(count);
    }
    for (int p = 0; p < count; ++p) {
        const int x = scene.pointScreenX[p], y = scene.pointScreenY[p];
        const bool start = x >= -width && y >= -height;
        const bool guard = start && x <= 2 * width && y <= 2 * height;
        const bool front = scene.pointDepth[p] > view.nearDepth;
        marks.xy[p] = uint16_t(x) | uint32_t(uint16_t(y)) << 16;
        marks.flags[p] =
            uint8_t((guard ? markGuard : 0) | (front ? markFront : 0) | (start ? markStart : 0));
    }
}

int collectPlaneVertices(int e) {
    int n = 0;
    int p = pointOf(e, 1);
    if (marks.flags[p] & markStart) {
        scene.polygonX[0] = int16_t(markX(p));
        scene.polygonY[0] = int16_t(markY(p));
        n = 1;
    }
    const int room = int(scene.polygonX.size());
    for (int k = 1; k <= slots(e) && n < room; ++k) {
        const int c = pointOf(e, k);
        if ((marks.flags[p] & markGuard) &&
            (marks.flags[c] & (markGuard | markFront)) == (markGuard | markFront)) {
            scene.polygonX[n] = int16_t(markX(c));
            scene.polygonY[n] = int16_t(markY(c));
            ++n;
        }
        p = c;
    }
    return n;
}

namespace {

void drawPlane(DeviceContext& dc, int e) {
    const int n = collectPlaneVertices(e);
    if (n <= 1) return;
    selectPen(dc, PenStyle::null, 0, black);
    choosePlaneFill(dc, e);
    polygon(dc, scene.polygonX.data(), scene.polygonY.data(), n);
}

// The depth order visits elements, and through them points, all over the tables; with
// thousands of small planes the frame would wait on memory most of the time. So the walk
// asks ahead for what it will need: an element's point list some steps early, then the
// points on that list a few steps later, once the list has arrived.
constexpr int listAhead = 16, pointsAhead = 8;

void solidElements(DeviceContext& dc) {
    buildSortKeys();
    sortRange(1, elements());
    shadePlanes();
    for (int k = elements(); k >= 1; --k) {
        // (Written out here: GCC drops calls of a helper that only prefetches.)
        if (k > listAhead) {
            const int ahead = scene.depthOrder[2 * (k - listAhead) + 1];
            __builtin_prefetch(&elementPoint(ahead, 1));
            __builtin_prefetch(&scene.elementColor[ahead]);
            if (ahead < int(shading.planeShades.size()))
                __builtin_prefetch(&shading.planeShades[ahead]);
        }
        if (k > pointsAhead) {
            const int ahead = scene.depthOrder[2 * (k - pointsAhead) + 1];
            const int n = std::min(slots(ahead), 4);
            for (int s = 1; s <= n; ++s) {
                const int p = pointOf(ahead, s);
                __builtin_prefetch(&marks.xy[p]);
                __builtin_prefetch(&marks.flags[p]);
            }
        }
        const int e = scene.depthOrder[2 * k + 1];
        if (scene.elementIsPlane[e])
            drawPlane(dc, e);
        else
            drawLineElement(dc, e);
    }
}

void wireframe(DeviceContext& dc) {
    for (int e = 1; e <= elements(); ++e)
        drawLineElement(dc, e);
}

} // namespace

void renderScene(DeviceContext& dc) {
    if (!dc.target) return;
    setUpFrame(dc);
    pointsPass(dc);
    markPoints(dc.target->width, dc.target->height);
    if (display.solidMode)
        solidElements(dc);
    else
        wireframe(dc);
}
