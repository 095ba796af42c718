// The statement pass state and the checked arithmetic and table access of a load.
#include "scene/reader.h"

#include "records/model.h"
#include "scene/findings.h"
#include "scene/loadfault.h"
#include "scene/numbers.h"

#include <algorithm>
#include <cmath>

// Holds the statement pass state and guards the arithmetic and table access of a load. A writer
// first turns a 64-bit number into a stored index through pointToWrite or elementToWrite, then
// fills that entry. Faults leave as LoadFault, which loadScene catches to abandon the file. Those
// two functions and writeSlot draw on one work counter, which must be cleared before each load, or
// earlier files would count against the next.
ReaderState reader;

void resetReader() {
    reader = ReaderState{};
}

long long maxLoadWork = 100'000'000;

namespace {
long long loadWork = 0;
}

void resetLoadWork() {
    loadWork = 0;
}

void spendLoadWork(long long units) {
    loadWork += units;
    if (loadWork > maxLoadWork) throw LoadFault("the file needs too much work");
}

int16_t wrapCount(long long value) {
    return int16_t(uint16_t(uint64_t(value) & 0xFFFF));
}

double checkFinite(double value) {
    if (!std::isfinite(value)) throw LoadFault("arithmetic overflow");
    return value;
}

double divide(double a, double b) {
    // Tested first, since the quotient would be infinite or NaN and be reported as an overflow
    // instead.
    if (b == 0) throw LoadFault("division by zero");
    return checkFinite(a / b);
}

uint8_t colourByte(double value) {
    const int32_t whole = toWhole32(value);
    const uint8_t low = uint8_t(uint32_t(whole) & 0xFF);
    // As unsigned, a negative number is huge, so one comparison catches both ends: -1 becomes
    // 4294967295.
    if (uint32_t(whole) > 255) [[unlikely]]
        noteColourOutOfRange(value, low);
    return low;
}

int pointToWrite(long long point) {
    spendLoadWork();
    if (point < 1) throw LoadFault("point number below 1");
    if (point > 32767) throw LoadFault("count passes 32767");
    // The range checks come first because the number is narrowed to int here.
    ensurePoint(int(point));
    return int(point);
}

int elementToWrite(long long element) {
    spendLoadWork();
    if (element < 1) throw LoadFault("element number below 1");
    if (element > 32767) throw LoadFault("count passes 32767");
    ensureElement(int(element));
    return int(element);
}

void writeSlot(int element, int slot, int16_t value) {
    spendLoadWork();
    if (slot < 1) return;
    const int room = scene.elementSlots[element].room;
    // A writer that did not reserve: grow by half the block at least, so slot by slot
    // growth stays linear.
    if (slot >= room) ensureSlot(element, std::max(slot, std::min(room + room / 2, 32767)));
    elementPoint(element, slot) = value;
}

void reserveSlots(int element, int count) {
    if (count >= 1) ensureSlot(element, count);
}

int16_t slotAt(long long element, long long slot) {
    if (element < 0 || element >= storedElements() || slot < 0 ||
        slot >= scene.elementSlots[element].room)
        return 0;
    return elementPoint(int(element), int(slot));
}

int16_t pointCountAt(long long element) {
    return element >= 0 && element < storedElements() ? scene.elementPointCount[element] : 0;
}

namespace {
// Lives as long as the program, so the name lookups can return a reference to it.
const std::string noName;

bool storedPoint(long long point) {
    return point >= 0 && point < storedPoints();
}
} // namespace

double pointXAt(long long point) {
    return storedPoint(point) ? scene.pointX[point] : 0.0;
}
double pointYAt(long long point) {
    return storedPoint(point) ? scene.pointY[point] : 0.0;
}
double pointZAt(long long point) {
    return storedPoint(point) ? scene.pointZ[point] : 0.0;
}

const std::string& pointNameAt(long long point) {
    return point >= 0 && point < (long long)scene.pointNames.size() ? scene.pointNames[point]
                                                                    : noName;
}

const std::string& elementNameAt(long long element) {
    return element >= 0 && element < (long long)scene.elementNames.size()
               ? scene.elementNames[element]
               : noName;
}

void setPointPosition(int point, double x, double y, double z) {
    // POINT is not checked here, so it must already be stored. If y or z faults, the coordinates
    // before it are already written.
    scene.pointX[point] = checkFinite(x);
    scene.pointY[point] = checkFinite(y);
    scene.pointZ[point] = checkFinite(z);
}
