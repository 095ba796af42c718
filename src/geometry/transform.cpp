// Move, scale, centre and drag statements on the current object.
#include "geometry/transform.h"

#include "geometry/copy.h"
#include "records/model.h"
#include "scene/reader.h"

#include <initializer_list>
#include <string>

namespace {

// The base is the number just before the object's first point, so base 10 with 4 points gives 11
// to 14. A count of 0 or below puts lastPoint before firstPoint, and the loops over the object
// then do nothing.
long long firstPoint() {
    return (long long)reader.objectPointBase + 1;
}
long long lastPoint() {
    return (long long)reader.objectPointBase + reader.objectPointCount;
}

// The drag's copy of element E as element E + m, its slots moved onto the copied points.
void copyDraggedElement(long long e) {
    const long long n = reader.objectPointCount, m = reader.objectElementCount;
    // Point p has its copy at p + n, so with n = 4 the slots 1, 2 become 5, 6.
    const int copy = copyShiftedElement(e, e + m, n);
    // An element number outside the stored table has no flag or colour to read; the copy's are
    // then not set here.
    if (e >= 0 && e < storedElements()) {
        scene.elementIsPlane[copy] = scene.elementIsPlane[e];
        scene.elementColor[copy] = scene.elementColor[e];
    }
    scene.elementNames[copy] = elementNameAt(e);
}

// A new element of two or five slots.
int appendElement(long long number, std::initializer_list<long long> slots, bool plane) {
    const int element = elementToWrite(number);
    int s = 0;
    for (long long point : slots)
        writeSlot(element, ++s, wrapCount(point));
    scene.elementPointCount[element] = int16_t(s);
    scene.elementIsPlane[element] = plane;
    return element;
}

} // namespace

void moveObject(double dx, double dy, double dz) {
    for (long long p = firstPoint(); p <= lastPoint(); ++p)
        setPointPosition(pointToWrite(p), pointXAt(p) + dx, pointYAt(p) + dy, pointZAt(p) + dz);
}

void scaleObject(double fx, double fy, double fz) {
    for (long long p = firstPoint(); p <= lastPoint(); ++p)
        setPointPosition(pointToWrite(p), pointXAt(p) * fx, pointYAt(p) * fy, pointZAt(p) * fz);
}

void centreObject() {
    double sx = 0, sy = 0, sz = 0;
    for (long long p = firstPoint(); p <= lastPoint(); ++p) {
        sx = checkFinite(sx + pointXAt(p));
        sy = checkFinite(sy + pointYAt(p));
        sz = checkFinite(sz + pointZAt(p));
    }
    // The mean is settled before any point moves: x values 1, 2 and 6 sum to 9, so 3 is taken off
    // and they become -2, -1 and 3.
    const double n = reader.objectPointCount;
    const double mx = divide(sx, n), my = divide(sy, n), mz = divide(sz, n);
    for (long long p = firstPoint(); p <= lastPoint(); ++p)
        setPointPosition(pointToWrite(p), pointXAt(p) - mx, pointYAt(p) - my, pointZAt(p) - mz);
}

void dragObject(double dx, double dy, double dz, double red, double green, double blue,
                bool planes) {
    const long long n = reader.objectPointCount, m = reader.objectElementCount;
    const long long q0 = reader.objectElementBase;
    for (long long p = firstPoint(); p <= lastPoint(); ++p) {
        const int copy = pointToWrite(p + n);
        setPointPosition(copy, pointXAt(p) + dx, pointYAt(p) + dy, pointZAt(p) + dz);
        scene.pointNames[copy] = "." + pointNameAt(p);
    }
    if (m > 0)
        for (long long e = q0 + 1; e <= q0 + m; ++e)
            copyDraggedElement(e);
    // The joining elements are numbered after the m originals and their m copies: with q0 = 0 and
    // m = 3 the copies are 4 to 6 and the first joining element is 7.
    long long added = 0;
    if (!planes) {
        for (long long p = firstPoint(); p <= lastPoint(); ++p)
            appendElement(q0 + 2 * m + ++added, {p, p + n}, false);
    } else {
        const Rgb colour{colourByte(red), colourByte(green), colourByte(blue)};
        // An element of c slots has c - 1 segments and gives as many planes; one with a single
        // slot gives none.
        for (long long e = q0 + 1; e <= q0 + m; ++e)
            for (int i = 1; i < pointCountAt(e); ++i) {
                const long long a = slotAt(e, i), b = slotAt(e, i + 1);
                // The corners go round the plane and the fifth slot closes it: with n = 4 the
                // segment 1, 2 gives 1, 5, 6, 2, 1.
                const int plane =
                    appendElement(q0 + 2 * m + ++added, {a, a + n, b + n, b, a}, true);
                scene.elementColor[plane] = colour;
            }
        scene.planeCount = wrapCount(scene.planeCount + added);
    }
    // The line form counts n joining lines even when n < 0 appended none, as the counting
    // pass does; the plane form counts the planes it made.
    reader.objectElementCount = wrapCount(2 * m + (planes ? added : n));
    // The counts change only after the loops, because firstPoint, lastPoint and copyDraggedElement
    // read them there.
    reader.objectPointCount = wrapCount(2 * n);
}
