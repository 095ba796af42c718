// The scene renderer on one thread: frame set-up, points pass, solid depth-sorted elements,
// wireframe; frames with more work than one thread should do go to the bands.
#include "render/renderer.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/bands.h"
#include "render/depth.h"
#include "render/frame.h"
#include "render/pool.h"
#include "render/shading.h"
#include "render/thread_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

void pointsPass(DeviceContext& dc) {
    if (!(settings.settingsFlags & flagPoints)) {
        for (int i = 1; i <= framePoints(); ++i)
            projectPoint(i);
        return;
    }
    drawPointRange(dc, 1, framePoints(), true);
}

// The points pass of a frame whose planes are drawn nearest first: the frame is cleared, and
// the discs and labels drawn, only when there are some to draw under the planes. Returns
// whether it was.
bool pointsPassUnder(DeviceContext& dc) {
    const uint32_t flags = settings.settingsFlags;
    const bool pointsOn = (flags & flagPoints) != 0;
    bool under = pointsOn && (flags & flagLabels);
    int16_t box[4];
    for (int i = 1; i <= framePoints(); ++i) {
        projectPoint(i);
        under = under || (pointsOn && scene.pointRadius[i] > 0 &&
                          discBox(i, dc.target->width, dc.target->height, box));
    }
    if (!under) return false;
    clearSurface(dc, frameBackground());
    drawPointRange(dc, 1, framePoints(), false);
    return true;
}

// Element E's kept segments in its line colour.
void drawLineElement(DeviceContext& dc, int e) {
    static std::vector<int16_t> xs, ys;
    const size_t room = size_t(2 * elementSlots(e));
    if (xs.size() < room) xs.resize(room), ys.resize(room);
    const int n = collectSegments(e, xs.data(), ys.data());
    selectPen(dc, PenStyle::solid, 1, lineColourOf(e));
    for (int k = 0; k + 1 < n; k += 2) {
        moveTo(dc, xs[size_t(k)], ys[size_t(k)]);
        lineTo(dc, xs[size_t(k) + 1], ys[size_t(k) + 1]);
    }
}

} // namespace

void markPoints(int width, int height) {
    sizeMarks(width, height);
    markPointRange(0, storedPoints() - 1);
}

int collectPlaneVertices(int e) {
    return collectVertices(e, scene.polygonX.data(), scene.polygonY.data(),
                           int(scene.polygonX.size()));
}

namespace {

// Per element, the fill of a plane with a shade of its own this frame, found in element order
// before the planes are drawn: the arithmetic (four divisions a plane) then overlaps from
// plane to plane instead of holding up each polygon of the depth order. Pattern -1 marks a
// plane that takes the shade carried in drawing order.
std::vector<PlaneFill> fills;

void prepareFills(bool shadingOn) {
    const int elements = frameElements();
    if (int(fills.size()) < elements + 1) fills.resize(size_t(elements) + 1);
    for (int e = 1; e <= elements; ++e) {
        if (!scene.elementIsPlane[e]) continue;
        const double shade = shadingOn ? shading.planeShades[size_t(e)] : 0;
        fills[size_t(e)] = std::isnan(shade) ? PlaneFill{-1, {}} : planeFillOf(e, shade);
    }
}

// Whether some plane has no shade of its own this frame (shading on).
bool someShadeMissing() {
    const int elements = frameElements();
    for (int e = 1; e <= elements; ++e)
        if (std::isnan(shading.planeShades[size_t(e)])) return true;
    return false;
}

// The fills of the planes without a shade of their own, worked out in drawing order
// (farthest first) as drawPlane would, before the planes are drawn nearest first; leaves
// planeShade as the last plane drawn leaves it.
void carryFills() {
    const int elements = frameElements();
    if (int(fills.size()) < elements + 1) fills.resize(size_t(elements) + 1);
    double carried = shading.planeShade;
    for (int k = elements; k >= 1; --k) {
        const int e = depthElement(k);
        if (collectPlaneVertices(e) <= 1) continue;
        const double shade = shading.planeShades[size_t(e)];
        if (std::isnan(shade))
            fills[size_t(e)] = planeFillOf(e, carried);
        else
            carried = shade;
    }
    shading.planeShade = carried;
}

// Plane E filled as choosePlaneFill would fill it. NULL_PEN tells whether DC's pen is already
// the null pen of the planes, so that a run of planes selects it once (measured: a selection
// per plane held up every polygon on a colour passed through memory).
void drawPlane(DeviceContext& dc, int e, bool shadingOn, bool& nullPen) {
    const int n = collectPlaneVertices(e);
    if (n <= 1) return;
    if (!nullPen) selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
    nullPen = true;
    PlaneFill fill = fills[size_t(e)];
    if (shadingOn) {
        if (fill.pattern >= 0)
            shading.planeShade = shading.planeShades[size_t(e)];
        else
            fill = planeFillOf(e, shading.planeShade);
    }
    applyPlaneFill(dc, fill);
    polygon(dc, scene.polygonX.data(), scene.polygonY.data(), n);
}

// The depth order visits elements, and through them points, all over the tables; with
// thousands of small planes the frame would wait on memory most of the time. So the walk
// asks ahead for what it will need: an element's records (where its point list lies, its
// fill) many steps early, its point list once those have arrived, then the points on that
// list once the list has.
constexpr int recordsAhead = 24, listAhead = 16, pointsAhead = 8;

// The planes nearest first under the frame's cover mask, the fills of planes without a shade
// of their own worked out already (CARRIED) by carryFills; only the planes drawn have their
// fills worked out. The background then fills what no plane covers, unless UNDER (the frame
// was cleared and holds discs or labels). With shading on and no carried planes, planeShade
// is left as the farthest-first order leaves it: the shade of the nearest plane drawn.
void planesNearestFirst(DeviceContext& dc, bool shadingOn, bool carried, bool under) {
    dc.cover = &frameCover(dc);
    uncoverRows(dc);
    selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
    bool shadeLeft = !shadingOn || carried;
    const uint32_t* positions = markPositions();
    const uint8_t* flags = markFlags();
    const int elements = frameElements();
    for (int k = 1; k <= elements; ++k) {
        if (k + recordsAhead <= elements) {
            const int ahead = depthElement(k + recordsAhead);
            __builtin_prefetch(&scene.elementSlots[size_t(ahead)]);
            __builtin_prefetch(&scene.elementPointCount[size_t(ahead)]);
        }
        if (k + listAhead <= elements) {
            const int ahead = depthElement(k + listAhead);
            __builtin_prefetch(&elementPoint(ahead, 1));
            if (shadingOn) __builtin_prefetch(&shading.planeShades[size_t(ahead)]);
        }
        if (k + pointsAhead <= elements) {
            const int ahead = depthElement(k + pointsAhead);
            const int n = std::min(usedSlots(ahead), 4);
            for (int s = 1; s <= n; ++s) {
                const int p = pointOf(ahead, s);
                __builtin_prefetch(&positions[p]);
                __builtin_prefetch(&flags[p]);
            }
        }
        const int e = depthElement(k);
        const int n = collectPlaneVertices(e);
        if (n <= 1) continue;
        const double shade = shadingOn ? shading.planeShades[size_t(e)] : 0;
        if (!shadeLeft) shading.planeShade = shade, shadeLeft = true;
        applyPlaneFill(dc, std::isnan(shade) ? fills[size_t(e)] : planeFillOf(e, shade));
        polygon(dc, scene.polygonX.data(), scene.polygonY.data(), n);
    }
    if (!under) fillUncovered(dc, frameBackground());
    dc.cover = nullptr;
}

void solidElements(DeviceContext& dc, bool frontToBack, bool under) {
    buildSortKeys();
    sortRange(1, frameElements());
    shadePlanes();
    const bool shadingOn = (settings.settingsFlags & flagShading) != 0;
    if (frontToBack) {
        const bool carried = shadingOn && someShadeMissing();
        if (carried) carryFills();
        planesNearestFirst(dc, shadingOn, carried, under);
        return;
    }
    prepareFills(shadingOn);
    const uint32_t* positions = markPositions();
    const uint8_t* flags = markFlags();
    bool nullPen = false;
    for (int k = frameElements(); k >= 1; --k) {
        // (Written out here: GCC drops calls of a helper that only prefetches.)
        if (k > recordsAhead) {
            const int ahead = depthElement(k - recordsAhead);
            __builtin_prefetch(&scene.elementSlots[size_t(ahead)]);
            __builtin_prefetch(&scene.elementPointCount[size_t(ahead)]);
            __builtin_prefetch(&fills[size_t(ahead)]);
        }
        if (k > listAhead) {
            const int ahead = depthElement(k - listAhead);
            __builtin_prefetch(&elementPoint(ahead, 1));
            if (ahead < int(shading.planeShades.size()))
                __builtin_prefetch(&shading.planeShades[ahead]);
        }
        if (k > pointsAhead) {
            const int ahead = depthElement(k - pointsAhead);
            const int n = std::min(usedSlots(ahead), 4);
            for (int s = 1; s <= n; ++s) {
                const int p = pointOf(ahead, s);
                __builtin_prefetch(&positions[p]);
                __builtin_prefetch(&flags[p]);
            }
        }
        const int e = depthElement(k);
        if (scene.elementIsPlane[e]) {
            drawPlane(dc, e, shadingOn, nullPen);
        } else {
            drawLineElement(dc, e);
            nullPen = false;
        }
    }
}

void wireframe(DeviceContext& dc) {
    for (int e = 1; e <= frameElements(); ++e)
        drawLineElement(dc, e);
}

} // namespace

void renderScene(DeviceContext& dc) {
    if (!dc.target) return;
    const std::clock_t start = std::clock(); // processor time of the whole process
    const bool bands =
        drawInBands((long long)dc.target->width * dc.target->height, frameElements());
    if (bands) {
        renderInBands(dc);
    } else {
        setUpFrame(dc, false);
        const bool frontToBack = frontToBackFits(dc);
        bool under = true;
        if (frontToBack) {
            under = pointsPassUnder(dc);
        } else {
            clearSurface(dc, frameBackground());
            pointsPass(dc);
        }
        markPoints(dc.target->width, dc.target->height);
        if (display.solidMode)
            solidElements(dc, frontToBack, under);
        else
            wireframe(dc);
    }
    noteFrameTime(bands, double(std::clock() - start) / CLOCKS_PER_SEC);
}
