// The scene: numbered points and elements in parallel program-wide tables.
#pragma once

#include "platform/colour.h"

#include <cstdint>
#include <string>
#include <vector>

// The scene tables. Written by the loader, the geometry statements and the built-in object
// (structure), and by the projection and depth ordering every frame (pointDepth,
// pointScreenX/Y, depthOrder). Valid between loads; re-created by allocateScene().
//
// Points are 1..pointCount, elements 1..elementCount; index 0 of every table exists and is
// never drawn. Element e's point slots 0..slotStride-1 live at
// elementPoints[e * slotStride + slot]; slot 0 holds nothing.
struct Scene {
    int16_t pointCount = 0;
    int16_t elementCount = 0;
    int16_t maxElementPoints = 0; // slots per element as allocated; at least 38 after allocation
    int16_t planeCount = 0;

    std::vector<double> pointX, pointY, pointZ, pointRadius, pointDepth;
    std::vector<int16_t> pointScreenX, pointScreenY;

    std::vector<int16_t> elementPointCount;
    std::vector<int16_t> elementPoints;
    int slotStride = 0; // maxElementPoints + 1 at allocation; grows when an element needs more
    std::vector<Rgb> elementColor;
    std::vector<uint8_t> elementIsPlane;
    std::vector<int32_t> depthOrder; // two columns per row: [2k] key, [2k + 1] element number

    std::vector<std::string> pointNames;   // row 0 of the name table
    std::vector<std::string> elementNames; // row 1 of the name table

    std::vector<int16_t> polygonX, polygonY; // renderer scratch, slots 0..slotStride-1
};

extern Scene scene;

// Empties every table and counter (program start; tests).
void resetScene();

// Raises maxElementPoints to 38 when below, then discards and re-creates every table for
// pointCount, elementCount and maxElementPoints, all values 0/false/empty. Counts below 0
// count as 0 for the sizes. Throws std::bad_alloc when memory runs out.
void allocateScene();

// Point slots the element table may hold (elements x slots per element, 128 MB). A scene
// that would need more counts as memory exhausted: allocateScene and the growth helpers
// throw std::bad_alloc instead of asking the system for it.
inline constexpr size_t maxSlotEntries = size_t(1) << 26;

inline int16_t& elementPoint(int element, int slot) {
    return scene.elementPoints[size_t(element) * scene.slotStride + slot];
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
// `point`, element index `element` and slot index `slots` exist; new entries hold a fresh
// entry's values. Throws std::bad_alloc when memory runs out.
void ensurePoint(int point);
void ensureElement(int element);
void ensureSlots(int slots);
