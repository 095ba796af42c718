// The scene tables and their allocation.
#include "records/model.h"

#include <algorithm>
#include <new>

Scene scene;

void resetScene() {
    scene = Scene{};
}

namespace {

void sizePoints(size_t n) {
    for (auto* table :
         {&scene.pointX, &scene.pointY, &scene.pointZ, &scene.pointRadius, &scene.pointDepth})
        table->resize(n, 0.0);
    scene.pointScreenX.resize(n, 0);
    scene.pointScreenY.resize(n, 0);
    scene.pointNames.resize(std::max(n, scene.pointNames.size()));
}

// COUNT zero slots appended to the flat table; returns where they start. The table's offsets
// are 32-bit; a table that would pass them counts as memory exhausted.
uint32_t appendSlots(size_t count) {
    const size_t start = scene.elementPoints.size();
    if (count > UINT32_MAX - start) throw std::bad_alloc();
    scene.elementPoints.resize(start + count, 0);
    return uint32_t(start);
}

// The polygon scratch holds as many vertices as the roomiest element has slots.
void fitPolygonScratch(size_t room) {
    if (scene.polygonX.size() >= room) return;
    scene.polygonX.resize(room, 0);
    scene.polygonY.resize(room, 0);
}

void sizeElements(size_t n) {
    const size_t old = scene.elementSlots.size();
    scene.elementPointCount.resize(n, 0);
    scene.elementColor.resize(n, Rgb{});
    scene.elementIsPlane.resize(n, 0);
    scene.depthOrder.resize(n * 2, 0);
    scene.elementNames.resize(std::max(n, scene.elementNames.size()));
    if (n <= old) return;
    for (size_t e = old; e < n; ++e)
        scene.elementSlots.push_back(SlotBlock{appendSlots(initialSlotRoom), initialSlotRoom});
}

} // namespace

void allocateScene() {
    if (scene.maxElementPoints < 38) scene.maxElementPoints = 38;
    const size_t points = size_t(std::max<int>(scene.pointCount, 0)) + 1;
    const size_t elements = size_t(std::max<int>(scene.elementCount, 0)) + 1;
    Scene fresh;
    fresh.pointCount = scene.pointCount;
    fresh.elementCount = scene.elementCount;
    fresh.maxElementPoints = scene.maxElementPoints;
    fresh.planeCount = scene.planeCount;
    scene = std::move(fresh);
    // The name table has columns 0..max(pointCount, elementCount) in both rows.
    const size_t names = std::max(points, elements);
    scene.pointNames.assign(names, std::string());
    scene.elementNames.assign(names, std::string());
    sizePoints(points);
    sizeElements(elements);
    scene.polygonX.resize(initialSlotRoom, 0);
    scene.polygonY.resize(initialSlotRoom, 0);
}

void ensurePoint(int point) {
    if (point >= storedPoints()) sizePoints(size_t(point) + 1);
}

void ensureElement(int element) {
    if (element >= storedElements()) sizeElements(size_t(element) + 1);
}

void ensureSlot(int element, int slot) {
    SlotBlock& block = scene.elementSlots[element];
    if (slot < block.room) return;
    const size_t room = size_t(slot) + 1;
    const size_t end = size_t(block.start) + size_t(block.room);
    // The block at the end of the table grows where it stands; any other moves to the end.
    if (end == scene.elementPoints.size()) {
        appendSlots(room - size_t(block.room));
    } else {
        const uint32_t start = appendSlots(room);
        std::copy_n(scene.elementPoints.begin() + block.start, block.room,
                    scene.elementPoints.begin() + start);
        block.start = start;
    }
    block.room = int32_t(room);
    fitPolygonScratch(room);
}
