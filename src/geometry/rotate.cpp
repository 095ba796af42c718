// Rotation statements: line and plane sweeps about one axis, meridians, TURN.
#include "geometry/rotate.h"

#include "geometry/cleanup.h"
#include "geometry/copy.h"
#include "records/camera.h"
#include "records/model.h"
#include "scene/loadfault.h"
#include "scene/reader.h"

#include <cmath>
#include <string>

namespace {

constexpr long long maxSweepSteps = 1000000;

// The step test: THETA has not passed END in the direction of STEP (its sign bit decides).
bool notPassed(double theta, double end, double step) {
    return std::signbit(step) ? theta >= end : theta <= end;
}

void checkStep(double step) {
    if (step == 0) throw LoadFault("rotation step of 0");
}

// K, the number of step angles START + STEP, + 2 STEP, ... by repeated addition.
long long stepCount(double start, double end, double step) {
    checkStep(step);
    long long k = 0;
    for (double theta = start + step; notPassed(theta, end, step); theta += step) {
        if (++k > maxSweepSteps) throw LoadFault("rotation of more than 1,000,000 steps");
        spendLoadWork();
    }
    return k;
}

// The view angles, borrowed for the duration of a statement.
struct SavedAngles {
    double alpha = view.angleAlpha, beta = view.angleBeta, gamma = view.angleGamma;
    ~SavedAngles() {
        view.angleAlpha = alpha;
        view.angleBeta = beta;
        view.angleGamma = gamma;
    }
};

void setAngles(double alpha, double beta, double gamma) {
    view.angleAlpha = alpha;
    view.angleBeta = beta;
    view.angleGamma = gamma;
    setTrigFromDegrees();
    for (double v :
         {view.cosAlpha, view.sinAlpha, view.cosBeta, view.sinBeta, view.cosGamma, view.sinGamma})
        checkFinite(v);
}

void setAxisAngle(Axis axis, double theta) {
    setAngles(axis == Axis::x ? theta : 0, axis == Axis::y ? theta : 0,
              axis == Axis::z ? theta : 0);
}

// Ring J: the rotated copy of every point p of the object becomes point p + J n.
void appendRing(long long j) {
    const long long p0 = reader.objectPointBase, n = reader.objectPointCount;
    for (long long p = p0 + 1; p <= p0 + n; ++p) {
        double x, y, z;
        rotateViewPoint(pointXAt(p), pointYAt(p), pointZAt(p), x, y, z);
        const int copy = pointToWrite(p + j * n);
        setPointPosition(copy, x, y, z);
        scene.pointNames[copy] = "." + pointNameAt(p);
    }
}

// Element E moved onto ring J as element TARGET, named after its first point.
void copyElementToRing(long long e, long long j, long long target) {
    const int copy = copyShiftedElement(e, target, j * reader.objectPointCount);
    scene.elementNames[copy] = reader.objectName + "/" + pointNameAt(slotAt(e, 1));
}

void copyAttributes(long long from, int to) {
    if (from >= 0 && from < storedElements()) {
        scene.elementIsPlane[to] = scene.elementIsPlane[from];
        scene.elementColor[to] = scene.elementColor[from];
    } else {
        scene.elementIsPlane[to] = 0;
        scene.elementColor[to] = Rgb{};
    }
}

// A closed four-cornered plane through slots A, B of ring J - 1 and ring J.
void appendQuad(long long target, int a, int b, long long j, Rgb colour) {
    const long long n = reader.objectPointCount;
    const int quad = elementToWrite(target);
    const long long corners[5] = {a + (j - 1) * n, b + (j - 1) * n, b + j * n, a + j * n,
                                  a + (j - 1) * n};
    for (int s = 0; s < 5; ++s)
        slotToWrite(quad, s + 1) = toCount(corners[s]);
    scene.elementPointCount[quad] = 5;
    scene.elementIsPlane[quad] = 1;
    scene.elementColor[quad] = colour;
}

// Rings 1..K of a sweep about AXIS from START by STEP: each ring turned one step further,
// then RINGELEMENTS(j) adds the elements that belong to ring j. The caller keeps the angles.
template <class RingElements>
void sweepRings(Axis axis, double start, double step, long long k, RingElements ringElements) {
    double theta = start;
    for (long long j = 1; j <= k; ++j) {
        theta += step;
        setAxisAngle(axis, theta);
        appendRing(j);
        ringElements(j);
    }
}

bool emptyObject() {
    return reader.objectPointCount == 0 && reader.objectElementCount == 0;
}

} // namespace

void sweepLines(Axis axis, double start, double end, double step) {
    checkStep(step);
    if (emptyObject()) return;
    const long long k = stepCount(start, end, step);
    const long long n = reader.objectPointCount, m = reader.objectElementCount;
    const long long q0 = reader.objectElementBase;
    {
        SavedAngles saved;
        sweepRings(axis, start, step, k, [&](long long j) {
            for (long long e = q0 + 1; e <= q0 + m; ++e)
                copyElementToRing(e, j, e + j * m);
        });
        // An open sweep: the copies on the last ring take their sources' attributes.
        if (checkFinite(end - start) < 360 && k >= 1)
            for (long long e = q0 + 1; e <= q0 + m; ++e)
                copyAttributes(e, elementToWrite(e + k * m));
        addMeridians(start, end, step);
    }
    reader.objectPointCount = toCount(n + k * n);
    reader.objectElementCount = toCount(m + k * m + n);
}

void addMeridians(double start, double end, double step) {
    const long long p0 = reader.objectPointBase, n = reader.objectPointCount;
    const long long m = reader.objectElementCount, q0 = reader.objectElementBase;
    const long long k = stepCount(start, end, step);
    const double span = divide(checkFinite(end - start), step);
    // The whole steps of the span (cut toward zero), plus the slot of the point itself.
    const int16_t count = toCount((long long)truncToCount(span) + 1);
    for (long long p = p0 + 1; p <= p0 + n; ++p) {
        const int meridian = elementToWrite(q0 + m + k * m + (p - p0));
        if (count > 0) ensureSlots(count);
        scene.elementPointCount[meridian] = count;
        const double named = std::trunc(checkFinite(span * n + p));
        scene.elementNames[meridian] =
            reader.objectName + "/" + (std::abs(named) < 1e9 ? pointNameAt((long long)named) : "");
        for (double v = start; notPassed(v, end, step); v += step) {
            const double steps = divide(checkFinite(v - start), step);
            const long long slot = (long long)truncToCount(steps) + 1;
            slotToWrite(meridian, slot) = truncToCount(checkFinite(steps * n + p));
        }
    }
}

void sweepPlanes(Axis axis, double start, double end, double step, double red, double green,
                 double blue) {
    checkStep(step);
    if (emptyObject()) return;
    const long long k = stepCount(start, end, step);
    const Rgb colour{colourByte(red), colourByte(green), colourByte(blue)};
    const long long n = reader.objectPointCount, m = reader.objectElementCount;
    const long long q0 = reader.objectElementBase;
    const bool open = checkFinite(end - start) < 360;
    long long target = q0 + m;
    {
        SavedAngles saved;
        sweepRings(axis, start, step, k, [&](long long j) {
            for (long long e = q0 + 1; e <= q0 + m; ++e)
                for (int i = 1; i < pointCountAt(e); ++i)
                    appendQuad(++target, slotAt(e, i), slotAt(e, i + 1), j, colour);
        });
        if (open) {
            for (long long e = q0 + 1; e <= q0 + m; ++e)
                copyElementToRing(e, k, ++target);
            for (long long e = q0 + 1; e <= q0 + m; ++e)
                copyAttributes(e, elementToWrite(target - m + (e - q0)));
        } else if (m > 0) {
            deleteElements(int(q0 + 1), int(m));
        }
    }
    const long long appended = target - (q0 + m);
    reader.objectPointCount = toCount(n + k * n);
    if (!open) reader.objectElementCount = 0;
    reader.objectElementCount = toCount(reader.objectElementCount + appended);
    scene.planeCount = toCount(scene.planeCount + appended);
}

void turnObject(double alpha, double beta, double gamma) {
    SavedAngles saved;
    setAngles(alpha, beta, gamma);
    const long long p0 = reader.objectPointBase, n = reader.objectPointCount;
    for (long long p = p0 + 1; p <= p0 + n; ++p) {
        double x, y, z;
        rotateViewPoint(pointXAt(p), pointYAt(p), pointZAt(p), x, y, z);
        setPointPosition(pointToWrite(p), x, y, z);
    }
}
