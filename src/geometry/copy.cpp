// Copy blocks: shifted copies of the current object.
#include "geometry/copy.h"

#include "records/model.h"
#include "scene/findings.h"
#include "scene/numbers.h"
#include "scene/reader.h"
#include "scene/textstore.h"

#include <string>

namespace {

// Copy D of the object's points and elements, shifted by (dx, dy, dz) and named after NAME.
void appendCopy(int d, std::string_view name, double dx, double dy, double dz) {
    // The counts still describe the original alone, so each copy is taken from it and not from the
    // copy before. With p0 = 10, n = 4 and d = 2, the copy's points are 19 to 22.
    const long long p0 = reader.objectPointBase, q0 = reader.objectElementBase;
    const long long n = reader.objectPointCount, m = reader.objectElementCount;
    const int head = pointToWrite(p0 + d * n + 1);
    scene.pointNames[head] = std::string(name);
    for (long long p = p0 + 1; p <= p0 + n; ++p) {
        const int copy = pointToWrite(p + d * n);
        setPointPosition(copy, pointXAt(p) + dx, pointYAt(p) + dy, pointZAt(p) + dz);
        scene.pointNames[copy] = "." + pointNameAt(head);
    }
    for (long long e = q0 + 1; e <= q0 + m; ++e) {
        // Elements move by d * m places, but their point references by d * n, so the copy refers
        // to its own points.
        const int copy = copyShiftedElement(e, e + d * m, d * n);
        scene.elementNames[copy] =
            reader.objectName + "/" + pointNameAt(wrapCount(slotAt(e, 1) + d * n));
    }
}

} // namespace

// Point slots are numbered from 1, and room for them is reserved before the first is written.
// Naming the new element is left to the caller.
int copyShiftedElement(long long from, long long to, long long offset) {
    const int copy = elementToWrite(to);
    const int16_t count = pointCountAt(from);
    scene.elementPointCount[copy] = count;
    reserveSlots(copy, count);
    for (int s = 1; s <= count; ++s)
        writeSlot(copy, s, wrapCount(slotAt(from, s) + offset));
    return copy;
}

void copyObject(int copies) {
    std::string buffer;
    if (copies < 0 && findingSink) [[unlikely]]
        reportHere(FindingKind::block, "a copy count below 0 adds no copies; the next line is "
                                       "read as the block's closing line");
    // Zero copies read no copy line and leave both counts as they are, since they are multiplied
    // by 1.
    if (copies >= 0) {
        for (int d = 1; d <= copies; ++d) {
            const std::string_view line =
                readStatementView(textStore.chunkCount, reader.cursor, buffer);
            // Each restField drops one leading field, so the line is read as name, x shift, y
            // shift, z shift.
            appendCopy(d, firstField(line), readNumber(restField(line)),
                       readNumber(restField(restField(line))),
                       readNumber(restField(restField(restField(line)))));
        }
        // The counts grow only after the loop, because appendCopy uses them as the original's
        // size. Four points and two copies give 4 * 3 = 12.
        const long long k = copies;
        reader.objectElementCount = wrapCount(reader.objectElementCount * (k + 1));
        reader.objectPointCount = wrapCount(reader.objectPointCount * (k + 1));
    }
    readStatementView(textStore.chunkCount, reader.cursor, buffer); // the closing line
}
