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
#include <limits>
#include <vector>

namespace {

// Every point of the frame projected and marked for a W x H target.
void projectAndMarkPoints(int width, int height) {
    const int points = framePoints();
    sizeMarks(width, height);
    projectAndMarkRange(1, points);
    markPointRange(0, 0);
    markPointRange(points + 1, storedPoints() - 1);
}

// The points pass: every point projected and marked, then with points on their discs.
void pointsPass(DeviceContext& dc) {
    projectAndMarkPoints(dc.target->width, dc.target->height);
    if (settings.settingsFlags & flagPoints) drawPointRange(dc, 1, framePoints(), false);
}

// The points pass of a frame whose planes are drawn nearest first: the frame is cleared, and
// the discs and labels drawn, only when there are some to draw under the planes. Returns
// whether it was.
bool pointsPassUnder(DeviceContext& dc) {
    projectAndMarkPoints(dc.target->width, dc.target->height);
    const uint32_t flags = settings.settingsFlags;
    const bool pointsOn = (flags & flagPoints) != 0;
    bool under = pointsOn && (flags & flagLabels);
    int16_t box[4];
    const int points = pointsOn ? framePoints() : 0;
    for (int i = 1; i <= points && !under; ++i)
        under = scene.pointRadius[i] > 0 && discBox(i, dc.target->width, dc.target->height, box);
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

// What the depth walk needs of each element, gathered in element order before it: the walk
// visits elements all over the tables, and reading one record each instead of the element's
// point list, its points' marks and its fill leaves it waiting on far less memory.
struct alignas(32) ElementRecord { // two a cache line, never across one
    enum Kind : uint8_t {
        line,    // not a plane
        empty,   // a plane with at most one vertex: drawn as nothing, changes no state
        held,    // a plane whose vertices are here
        tooLong, // a plane with more vertices than the record holds: collected in the walk
    };
    static constexpr int room = 5;
    Kind kind;
    uint8_t count;     // vertices held
    PlaneFill fill;    // pattern -1 when the plane takes the shade carried in drawing order
    uint32_t at[room]; // x in the low 16 bits, y in the high 16 bits
};
static_assert(sizeof(ElementRecord) == 32);

std::vector<ElementRecord> records;

// The records of elements FIRST..LAST: each one's kind and vertices (less those no fill
// uses), and a plane's fill when it has a shade of its own this frame. With shading on, the
// planes' shades are found here too and kept in planeShades as shadePlanes would. A loop for
// each step over the whole run: a shade and the fill made from it are chains of divisions,
// and only loops this short let the processor work on several planes' chains at once.
constexpr int run = 256; // elements a run at most

void recordRun(int first, int last, bool shadingOn) {
    if (shadingOn) shadePlaneRange(first, last);
    PlaneFill fills[run];
    planeFillRange(first, last, shadingOn ? shading.planeShades.data() : nullptr, fills);
    int kept[run], listed[run];
    collectFillVertexRange(first, last, records[size_t(first)].at,
                           int(sizeof(ElementRecord) / sizeof(uint32_t)), ElementRecord::room, kept,
                           listed);
    for (int e = first; e <= last; ++e) {
        ElementRecord& r = records[size_t(e)];
        if (!scene.elementIsPlane[e]) {
            r.kind = ElementRecord::line;
            continue;
        }
        r.fill = fills[e - first];
        const int n = kept[e - first];
        r.count = uint8_t(n);
        r.kind = n < 0                    ? ElementRecord::tooLong
                 : listed[e - first] <= 1 ? ElementRecord::empty
                                          : ElementRecord::held;
    }
}

// The records of every element, run by run: a run's tables stay in the nearest caches
// from one loop to the next.
void recordElements(bool shadingOn) {
    const int elements = frameElements();
    if (int(records.size()) < elements + 1) records.resize(size_t(elements) + 1);
    sizePlaneShades();
    for (int first = 1; first <= elements; first += run)
        recordRun(first, std::min(elements, first + run - 1), shadingOn);
}

// The vertices of plane E with record R (not empty): from the record, or for a plane too
// long for it from collectPlaneVertices in scene.polygonX/Y.
struct Vertices {
    int16_t xs[ElementRecord::room], ys[ElementRecord::room];
    const int16_t *x, *y;
    int n;
};
void planeVertices(int e, const ElementRecord& r, Vertices& v) {
    if (r.kind == ElementRecord::tooLong) {
        v.n = collectPlaneVertices(e), v.x = scene.polygonX.data(), v.y = scene.polygonY.data();
        return;
    }
    for (int i = 0; i < r.count; ++i)
        v.xs[i] = int16_t(r.at[i]), v.ys[i] = int16_t(r.at[i] >> 16);
    v.n = r.count, v.x = v.xs, v.y = v.ys;
}

// Whether record R is of a plane that draws something.
inline bool drawnPlane(const ElementRecord& r) {
    return r.kind == ElementRecord::held || r.kind == ElementRecord::tooLong;
}

// Plane E of record R filled as choosePlaneFill would fill it. NULL_PEN tells whether DC's pen
// is already the null pen of the planes, so that a run of planes selects it once. SHADED is
// the last plane drawn with a shade of its own (0 for none): the carried shade is taken from
// it only when a plane needs it.
void drawPlane(DeviceContext& dc, int e, const ElementRecord& r, bool& nullPen, int& shaded) {
    if (!nullPen) selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
    nullPen = true;
    // The fill is read where the record holds it: a copy built just before would be read
    // back through memory, behind the pixel stores of the planes before.
    if (r.fill.pattern >= 0) {
        shaded = e;
        applyPlaneFill(dc, r.fill);
    } else {
        if (shaded) shading.planeShade = shading.planeShades[size_t(shaded)];
        shaded = 0;
        applyPlaneFill(dc, planeFillOf(e, shading.planeShade));
    }
    Vertices v;
    planeVertices(e, r, v);
    polygon(dc, v.x, v.y, v.n);
}

// Whether some plane has no shade of its own this frame (shading on).
bool someShadeMissing() {
    const int elements = frameElements();
    for (int e = 1; e <= elements; ++e)
        if (scene.elementIsPlane[e] && std::isnan(shading.planeShades[size_t(e)])) return true;
    return false;
}

// The fills of the planes without a shade of their own, worked out in drawing order
// (farthest first) as drawPlane would and kept in their records, before the planes are drawn
// nearest first; leaves planeShade as the last plane drawn leaves it.
void carryFills() {
    double carried = shading.planeShade;
    for (int k = frameElements(); k >= 1; --k) {
        const int e = depthElement(k);
        ElementRecord& r = records[size_t(e)];
        if (!drawnPlane(r)) continue;
        const double shade = shading.planeShades[size_t(e)];
        if (std::isnan(shade)) {
            r.fill = planeFillOf(e, carried);
        } else {
            carried = shade;
        }
    }
    shading.planeShade = carried;
}

// The walks ask for the record of the element a few steps ahead in the depth order.
constexpr int recordsAhead = 12;

// Whether the cover mask of PROBE covers the box of the vertices of R (a plane whose vertices
// it holds) as polygon tests it: then polygon would paint nothing, and the plane is skipped
// before its fill is selected and its vertices are unpacked, as most planes of a dense
// scene are.
bool heldCovered(const CoverProbe& probe, const ElementRecord& r) {
    int left = int16_t(r.at[0]), right = left, top = int16_t(r.at[0] >> 16), bottom = top;
    for (int i = 1; i < r.count; ++i) {
        const int x = int16_t(r.at[i]), y = int16_t(r.at[i] >> 16);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    return probeCovered(probe, left, top, right, bottom);
}

// The elements nearest first under the frame's cover mask, the fills of planes without a
// shade of their own worked out already (CARRIED) by carryFills. The background then fills
// what nothing covers, unless UNDER (the frame was cleared and holds discs or labels). With
// shading on and no carried planes, planeShade is left as the farthest-first order leaves
// it: the shade of the nearest plane drawn.
void elementsNearestFirst(DeviceContext& dc, bool shadingOn, bool carried, bool under) {
    dc.cover = &frameCover(dc);
    uncoverRows(dc);
    const CoverProbe probe = coverProbe(dc);
    bool nullPen = false;
    bool shadeLeft = !shadingOn || carried;
    const PlaneFill* skipped = nullptr; // the fill of the last plane, when it was skipped
    const int elements = frameElements();
    for (int k = 1; k <= elements; ++k) {
        if (k + recordsAhead <= elements)
            __builtin_prefetch(&records[size_t(depthElement(k + recordsAhead))]);
        const int e = depthElement(k);
        const ElementRecord& r = records[size_t(e)];
        if (r.kind == ElementRecord::line) {
            drawLineElement(dc, e);
            nullPen = false;
            continue;
        }
        if (!drawnPlane(r)) continue;
        if (!nullPen) selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0}), nullPen = true;
        if (!shadeLeft) shading.planeShade = shading.planeShades[size_t(e)], shadeLeft = true;
        const bool held = r.kind == ElementRecord::held;
        if (held && heldCovered(probe, r)) {
            skipped = &r.fill;
            continue;
        }
        applyPlaneFill(dc, r.fill);
        skipped = nullptr;
        Vertices v;
        planeVertices(e, r, v);
        // A held plane's box was just tested on these vertices.
        if (held) {
            polygonOpen(dc, v.x, v.y, v.n);
        } else {
            polygon(dc, v.x, v.y, v.n);
        }
    }
    // DC left as the polygon calls would leave it (lines change only its pen).
    if (skipped) applyPlaneFill(dc, *skipped);
    if (!under) fillUncovered(dc, frameBackground());
    dc.cover = nullptr;
}

void solidElements(DeviceContext& dc, bool frontToBack, bool under) {
    buildSortKeys();
    sortRange(1, frameElements());
    const bool shadingOn = (settings.settingsFlags & flagShading) != 0;
    recordElements(shadingOn);
    if (frontToBack) {
        const bool carried = shadingOn && someShadeMissing();
        if (carried) carryFills();
        elementsNearestFirst(dc, shadingOn, carried, under);
        return;
    }
    bool nullPen = false;
    int shaded = 0;
    for (int k = frameElements(); k >= 1; --k) {
        if (k > recordsAhead) __builtin_prefetch(&records[size_t(depthElement(k - recordsAhead))]);
        const int e = depthElement(k);
        const ElementRecord& r = records[size_t(e)];
        if (r.kind == ElementRecord::line) {
            drawLineElement(dc, e);
            nullPen = false;
        } else if (drawnPlane(r)) {
            drawPlane(dc, e, r, nullPen, shaded);
        }
    }
    if (shadingOn && shaded) shading.planeShade = shading.planeShades[size_t(shaded)];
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
        if (display.solidMode)
            solidElements(dc, frontToBack, under);
        else
            wireframe(dc);
    }
    noteFrameTime(bands, double(std::clock() - start) / CLOCKS_PER_SEC);
}
