// The scene tables and their allocation.
#include "records/model.h"

#include <algorithm>
#include <new>

// Keeps the scene's parallel tables at matching lengths, both when a scene is allocated and when a
// writer outgrows them. allocateScene sizes everything from the counters, so these must be set
// first; the ensure calls then only enlarge and keep what is stored. Growth can move a table's
// storage, so a reference from elementPoint must not be held across it.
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
    // allocateScene may have made the name table longer than n, and a plain resize would drop
    // those columns.
    scene.pointNames.resize(std::max(n, scene.pointNames.size()));
}

void checkSlotBudget(size_t elements, size_t stride) {
    // Dividing the limit avoids the overflow that elements * stride could have; a stride of 39
    // allows 1720740 elements.
    if (stride != 0 && elements > maxSlotEntries / stride) throw std::bad_alloc();
}

void sizeElements(size_t n) {
    checkSlotBudget(n, size_t(scene.slotStride));
    scene.elementPointCount.resize(n, 0);
    scene.elementPoints.resize(n * scene.slotStride, 0);
    scene.elementColor.resize(n, Rgb{});
    scene.elementIsPlane.resize(n, 0);
    scene.depthOrder.resize(n * 2, 0);
    scene.elementNames.resize(std::max(n, scene.elementNames.size()));
}

} // namespace

void allocateScene() {
    if (scene.maxElementPoints < 38) scene.maxElementPoints = 38;
    const size_t points = size_t(std::max<int>(scene.pointCount, 0)) + 1;
    const size_t elements = size_t(std::max<int>(scene.elementCount, 0)) + 1;
    // Checked before the old tables are replaced, so a scene over the limit throws while they
    // still stand.
    checkSlotBudget(elements, size_t(scene.maxElementPoints) + 1);
    Scene fresh;
    fresh.pointCount = scene.pointCount;
    fresh.elementCount = scene.elementCount;
    fresh.maxElementPoints = scene.maxElementPoints;
    fresh.planeCount = scene.planeCount;
    fresh.slotStride = scene.maxElementPoints + 1;
    scene = std::move(fresh);
    // The name table has columns 0..max(pointCount, elementCount) in both rows.
    const size_t names = std::max(points, elements);
    scene.pointNames.assign(names, std::string());
    scene.elementNames.assign(names, std::string());
    sizePoints(points);
    sizeElements(elements);
    scene.polygonX.assign(scene.slotStride, 0);
    scene.polygonY.assign(scene.slotStride, 0);
}

void ensurePoint(int point) {
    if (point >= storedPoints()) sizePoints(size_t(point) + 1);
}

void ensureElement(int element) {
    if (element >= storedElements()) sizeElements(size_t(element) + 1);
}

void ensureSlots(int slots) {
    if (slots < scene.slotStride) return;
    // Doubling keeps repeated growth rare: from stride 39, slot 39 gives 78, while slot 100 gives
    // 101.
    int stride = std::max(slots + 1, scene.slotStride * 2);
    const size_t elements = scene.elementPointCount.size();
    if (size_t(stride) * elements > maxSlotEntries) stride = slots + 1; // no spare room then
    checkSlotBudget(elements, size_t(stride));
    // Every element's offset depends on the stride, so rows are copied one by one: element 2's
    // slot 1 moves from index 79 to 157 when 39 becomes 78.
    std::vector<int16_t> wider(elements * stride, 0);
    for (size_t e = 0; e < elements; ++e)
        std::copy_n(scene.elementPoints.begin() + e * scene.slotStride, scene.slotStride,
                    wider.begin() + e * stride);
    scene.elementPoints = std::move(wider);
    scene.slotStride = stride;
    scene.polygonX.resize(stride, 0);
    scene.polygonY.resize(stride, 0);
}
