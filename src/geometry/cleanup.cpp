// Scene clean-up at the end of a load, and deleting elements.
#include "geometry/cleanup.h"

#include "records/model.h"
#include "scene/findings.h"
#include "scene/loadfault.h"

#include <algorithm>
#include <vector>

namespace {

int16_t* slots(int e) {
    return &elementPoint(e, 0);
}

// Clears slots FROM..room-1 of element E.
void clearSlotsFrom(int e, int from) {
    const int room = scene.elementSlots[e].room;
    if (from < room) std::fill(slots(e) + from, slots(e) + room, int16_t(0));
}

// Element FROM takes place TO: count, plane flag, colour and its slot block, whose slots
// beyond the count become 0. TO's block goes back to FROM, which the caller clears or
// overwrites, so every block keeps exactly one owner.
void moveElement(int from, int to) {
    scene.elementPointCount[to] = scene.elementPointCount[from];
    scene.elementIsPlane[to] = scene.elementIsPlane[from];
    scene.elementColor[to] = scene.elementColor[from];
    std::swap(scene.elementSlots[to], scene.elementSlots[from]);
    clearSlotsFrom(to, std::max<int>(scene.elementPointCount[to], 0) + 1);
}

void clearElement(int e) {
    scene.elementPointCount[e] = 0;
    scene.elementIsPlane[e] = 0;
    scene.elementColor[e] = Rgb{};
    clearSlotsFrom(e, 0);
}

void lowerElementCount(int by) {
    for (int i = 0; i < by && scene.elementCount > 0; ++i)
        --scene.elementCount;
}

// Point slots 1..count of element E after KEPT of them remain: the count drops and the
// slots freed at the end become 0.
void shorten(int e, int count, int kept) {
    std::fill(slots(e) + kept + 1, slots(e) + count + 1, int16_t(0));
    scene.elementPointCount[e] = int16_t(kept);
}

// The repeated-points scan of one element, in one pass. The scan walks i = 1, 2, ...: when slot i
// equals slot i + 1, slot i + 1 goes and the walk moves on to i + 1 (the slot after the removed
// one): a run of three equal points keeps two of them.
void removeRepeatedPoints(int e) {
    const int count = usedSlots(e);
    if (count < 2) return;
    int16_t* s = slots(e);
    int first = 1; // nothing changes before the first repeated pair
    while (first < count && s[first] != s[first + 1])
        ++first;
    if (first >= count) return;
    int w = first, r = first + 1;
    while (r <= count) {
        if (s[w] == s[r]) {
            ++r; // removed; the next slot is taken without comparison
            if (r > count) break;
        }
        s[++w] = s[r++];
    }
    shorten(e, count, w);
}

// The back-and-forth scan of one element, in one pass. When slot i equals slot i + 2, slot i goes
// and the walk moves on to i + 1, so the slot after the removed one stays where it lands.
void removeBackAndForth(int e) {
    const int count = usedSlots(e);
    int16_t* s = slots(e);
    int first = 1; // nothing changes before the first back-and-forth triple
    while (first + 2 <= count && s[first] != s[first + 2])
        ++first;
    if (first + 2 > count) return;
    int w = first - 1, r = first;
    while (count - r + 1 >= 3) {
        if (s[r] == s[r + 2]) {
            s[++w] = s[r + 1];
            r += 2;
        } else {
            s[++w] = s[r++];
        }
    }
    while (r <= count)
        s[++w] = s[r++];
    if (count > 0) shorten(e, count, w);
}

// The deleting scans: walk elements 1..elementCount and delete those that DOOMED picks, as if
// deleteElements(e, 1) were called for each (the walk then looks at the same number again), in one
// pass: kept elements move down over the deleted ones, and so does everything stored above
// elementCount.
// WHY says what each of them is, for a listening tool.
template <class Doomed> void deleteWhere(Doomed doomed, const char* why) {
    const int stored = storedElements();
    int to = 1, deleted = 0;
    std::vector<int> doomedList;
    for (int from = 1; from < stored; ++from) {
        if (from <= scene.elementCount && doomed(from)) {
            ++deleted;
            if (findingSink) [[unlikely]]
                doomedList.push_back(from);
            continue;
        }
        if (deleted > 0) moveElement(from, to);
        ++to;
    }
    for (int e = to; e < stored; ++e)
        clearElement(e);
    lowerElementCount(deleted);
    if (findingSink) [[unlikely]]
        forgetDeletedElements(doomedList, why);
}

} // namespace

void deleteElements(int k, int count) {
    if (k < 1) throw LoadFault("element number below 1");
    if (count <= 0) return;
    if (findingSink) [[unlikely]]
        forgetElements(k, count);
    const int stored = storedElements();
    if (k < stored) {
        const int moved = std::min(count, stored - k);
        for (int i = k; i + moved < stored; ++i)
            moveElement(i + moved, i);
        for (int e = stored - moved; e < stored; ++e)
            clearElement(e);
    }
    lowerElementCount(count);
}

void cleanUpScene() {
    const int last = std::min<int>(scene.elementCount, storedElements() - 1);
    // Repeated points: 5, 5, 7 becomes 5, 7.
    for (int e = 1; e <= last; ++e)
        removeRepeatedPoints(e);
    // Back-and-forth points: A, B, A becomes B, A.
    for (int e = 1; e <= last; ++e)
        removeBackAndForth(e);
    // Elements that cannot be drawn: single points, short lines, short planes.
    deleteWhere([](int e) { return scene.elementPointCount[e] == 1; }, "an element of one point");
    deleteWhere([](int e) { return !scene.elementIsPlane[e] && scene.elementPointCount[e] < 2; },
                "a line without two points");
    deleteWhere([](int e) { return scene.elementIsPlane[e] && scene.elementPointCount[e] < 4; },
                "a plane with fewer than three points");
    const int remaining = std::min<int>(scene.elementCount, storedElements() - 1);
    for (int e = 1; e <= remaining; ++e) {
        const int count = usedSlots(e);
        // Open planes are drawn as lines.
        if (scene.elementIsPlane[e] && slots(e)[1] != slots(e)[std::max(count, 0)])
            scene.elementIsPlane[e] = 0;
        // References below 1 become point 1.
        for (int j = 1; j <= count; ++j)
            if (slots(e)[j] < 1) slots(e)[j] = 1;
    }
}
