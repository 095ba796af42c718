// The scene: numbered points and elements in parallel program-wide tables.
#pragma once

#include "raster/colour.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

// Where element e's point slots lie in the flat slot table: slots 0..room-1 at
// elementPoints[start .. start + room - 1], contiguous.
struct SlotBlock {
    uint32_t start = 0;
    int32_t room = 0;
};

// The scene tables. Written by the loader, the geometry statements and the built-in object
// (structure), and by the projection and depth ordering every frame (pointDepth,
// pointScreenX/Y, depthOrder). Valid between loads; re-created by allocateScene().
//
// Points are 1..pointCount, elements 1..elementCount; index 0 of every table exists and is
// never drawn. Element e's point slots live in one block of the flat table elementPoints
// (elementSlots[e]); slot 0 holds nothing. Every element starts with slots 0..38 and gets a
// larger block of its own when a writer needs more, so the table follows what the scene
// holds instead of reserving the longest element's length for every element.
struct Scene {
    int16_t pointCount = 0;
    int16_t elementCount = 0;
    int16_t maxElementPoints = 0; // the reader's element clamp; at least 38 after allocation
    int16_t planeCount = 0;

    std::vector<double> pointX, pointY, pointZ, pointRadius, pointDepth;
    std::vector<int16_t> pointScreenX, pointScreenY;

    std::vector<int16_t> elementPointCount;
    std::vector<int16_t> elementPoints; // the flat slot table
    std::vector<SlotBlock> elementSlots;
    std::vector<Rgb> elementColor;
    std::vector<uint8_t> elementIsPlane;
    std::vector<int32_t> depthOrder; // two columns per row: [2k] key, [2k + 1] element number

    std::vector<std::string> pointNames;   // row 0 of the name table
    std::vector<std::string> elementNames; // row 1 of the name table

    // Renderer scratch, as many entries as the roomiest element has slots.
    std::vector<int16_t> polygonX, polygonY;
};

extern Scene scene;

// Slots 0..38: what allocateScene gives every element.
inline constexpr int initialSlotRoom = 39;

// Empties every table and counter (program start; tests).
void resetScene();

// Raises maxElementPoints to 38 when below, then discards and re-creates every table for
// pointCount and elementCount, all values 0/false/empty, every element with slots 0..38.
// Counts below 0 count as 0 for the sizes. Throws std::bad_alloc when memory runs out.
void allocateScene();

// Slot SLOT of element E; SLOT must lie below elementSlots[E].room.
inline int16_t& elementPoint(int element, int slot) {
    assert(slot >= 0 && slot < scene.elementSlots[element].room);
    return scene.elementPoints[scene.elementSlots[element].start + uint32_t(slot)];
}

// The number of slots of element E that hold points: its point count, within its block.
inline int usedSlots(int element) {
    const int count = scene.elementPointCount[element];
    const int room = scene.elementSlots[element].room - 1;
    return count < room ? count : room;
}

// Number of point and element entries currently stored (highest index + 1).
inline int storedPoints() {
    return int(scene.pointX.size());
}
inline int storedElements() {
    return int(scene.elementPointCount.size());
}

// The point in element E's SLOT for drawing: 0 (a point that holds nothing) when the number
// lies outside the stored points.
inline int pointOf(int e, int slot) {
    const int p = elementPoint(e, slot);
    return p >= 0 && p < storedPoints() ? p : 0;
}

// Growth for writers that need more room than was reserved: after the call, point index
// `point`, element index `element` and slot index `slot` of stored element `element`
// exist; new entries hold a fresh entry's values, and an element's slots keep their values
// when its block moves. Throws std::bad_alloc when memory runs out.
void ensurePoint(int point);
void ensureElement(int element);
void ensureSlot(int element, int slot);
