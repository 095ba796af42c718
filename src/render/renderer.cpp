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

// Every point projected and marked (for a W x H target), then with points on their discs.
void pointsPass(DeviceContext& dc, int width, int height) {
    const int points = framePoints();
    sizeMarks(width, height);
    projectAndMarkRange(1, points);
    markPointRange(0, 0);
    markPointRange(points + 1, storedPoints() - 1);
    if (settings.settingsFlags & flagPoints) drawPointRange(dc, 1, points, false);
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
    static constexpr int room = 6;
    Kind kind;
    int8_t pattern; // the fill's; -1 when the plane takes the shade carried in drawing order
    uint8_t count;  // vertices held
    Rgb colour;
    uint32_t at[room]; // x in the low 16 bits, y in the high 16 bits
};
static_assert(sizeof(ElementRecord) == 32);

std::vector<ElementRecord> records;

// The records of elements FIRST..LAST: each one's kind and vertices (less those no fill
// uses), and a plane's fill when it has a shade of its own this frame. With shading on, the
// planes' shades are found here too and kept in planeShades as shadePlanes would (FACTOR is
// shadeFactor()). A loop for each step over the whole run: a shade and the fill made from it
// are chains of divisions, and only loops this short let the processor work on several
// planes' chains at once.
constexpr int run = 256; // elements a run at most

void recordRun(int first, int last, bool shadingOn, double factor) {
    constexpr double noShade = std::numeric_limits<double>::quiet_NaN();
    if (shadingOn)
        for (int e = first; e <= last; ++e)
            shading.planeShades[size_t(e)] =
                scene.elementIsPlane[e] ? shadeOfPlane(e, factor) : noShade;
    PlaneFill fills[run];
    planeFillRange(first, last, shadingOn ? shading.planeShades.data() : nullptr, fills);
    for (int e = first; e <= last; ++e) {
        ElementRecord& r = records[size_t(e)];
        if (!scene.elementIsPlane[e]) {
            r.kind = ElementRecord::line;
            continue;
        }
        r.pattern = int8_t(fills[e - first].pattern), r.colour = fills[e - first].colour;
        int listed;
        const int n = collectFillVertices(e, r.at, ElementRecord::room, listed);
        r.count = uint8_t(n);
        r.kind = n < 0         ? ElementRecord::tooLong
                 : listed <= 1 ? ElementRecord::empty
                               : ElementRecord::held;
    }
}

// The records of every element, run by run: a run's tables stay in the nearest caches
// from one loop to the next.
void recordElements(bool shadingOn) {
    const int elements = frameElements();
    if (int(records.size()) < elements + 1) records.resize(size_t(elements) + 1);
    sizePlaneShades();
    const double factor = shadeFactor();
    for (int first = 1; first <= elements; first += run)
        recordRun(first, std::min(elements, first + run - 1), shadingOn, factor);
}

// Plane E of record R filled as choosePlaneFill would fill it, with vertices XS, YS (N of
// them). NULL_PEN tells whether DC's pen is already the null pen of the planes, so that a run
// of planes selects it once. SHADED is the last plane drawn with a shade of its own (0 for
// none): the carried shade is taken from it only when a plane needs it.
void drawPlane(DeviceContext& dc, int e, const ElementRecord& r, const int16_t* xs,
               const int16_t* ys, int n, bool& nullPen, int& shaded) {
    if (!nullPen) selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
    nullPen = true;
    PlaneFill fill{r.pattern, r.colour};
    if (fill.pattern >= 0) {
        shaded = e;
    } else {
        if (shaded) shading.planeShade = shading.planeShades[size_t(shaded)];
        shaded = 0;
        fill = planeFillOf(e, shading.planeShade);
    }
    applyPlaneFill(dc, fill);
    polygon(dc, xs, ys, n);
}

// The walk asks for the record of the element a few steps ahead in the depth order.
constexpr int recordsAhead = 12;

void solidElements(DeviceContext& dc) {
    buildSortKeys();
    sortRange(1, frameElements());
    const bool shadingOn = (settings.settingsFlags & flagShading) != 0;
    recordElements(shadingOn);
    bool nullPen = false;
    int shaded = 0;
    for (int k = frameElements(); k >= 1; --k) {
        if (k > recordsAhead) __builtin_prefetch(&records[size_t(depthElement(k - recordsAhead))]);
        const int e = depthElement(k);
        const ElementRecord& r = records[size_t(e)];
        switch (r.kind) {
        case ElementRecord::line:
            drawLineElement(dc, e);
            nullPen = false;
            break;
        case ElementRecord::empty:
            break;
        case ElementRecord::held: {
            int16_t xs[ElementRecord::room], ys[ElementRecord::room];
            for (int i = 0; i < r.count; ++i)
                xs[i] = int16_t(r.at[i]), ys[i] = int16_t(r.at[i] >> 16);
            drawPlane(dc, e, r, xs, ys, r.count, nullPen, shaded);
            break;
        }
        case ElementRecord::tooLong:
            const int n = collectPlaneVertices(e);
            if (n > 1)
                drawPlane(dc, e, r, scene.polygonX.data(), scene.polygonY.data(), n, nullPen,
                          shaded);
            break;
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
        setUpFrame(dc, true);
        pointsPass(dc, dc.target->width, dc.target->height);
        if (display.solidMode)
            solidElements(dc);
        else
            wireframe(dc);
    }
    noteFrameTime(bands, double(std::clock() - start) / CLOCKS_PER_SEC);
}
