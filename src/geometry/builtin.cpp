// The built-in object and its three constant tables.
#include "geometry/builtin.h"

#include "records/camera.h"
#include "records/model.h"

namespace {

// Supplies a fixed wire object for a scene that lacks points or elements. buildDefaultObject sets
// the counts, allocates the tables, then copies points, polylines and names out of the constant
// tables. Those tables are indexed from 0 while scene points, elements and slots are numbered from
// 1, so each copy shifts by one.
struct BuiltinPoint {
    double x, y, z;
};

const BuiltinPoint builtinPoints[53] = {
    {-65, -40, 17}, {-65, 40, 17},  {65, 40, 17},    {65, -40, 17},   {-60, -35, 17},
    {-60, 35, 17},  {60, 35, 17},   {60, -35, 17},   {-65, -40, -17}, {-65, 40, -17},
    {65, 40, -17},  {65, -40, -17}, {-60, -35, -17}, {-60, 35, -17},  {60, 35, -17},
    {60, -35, -17}, {-50, 10, 7},   {-50, 20, 7},    {-45, 25, 7},    {-20, 25, 7},
    {-15, 20, 7},   {-15, 5, 7},    {-20, 0, 7},     {-15, -5, 7},    {-15, -20, 7},
    {-20, -25, 7},  {-45, -25, 7},  {-50, -20, 7},   {-50, -10, 7},   {-35, -10, 7},
    {-35, -15, 7},  {-30, -15, 7},  {-30, -5, 7},    {-42, -5, 7},    {-42, 5, 7},
    {-30, 5, 7},    {-30, 15, 7},   {-35, 15, 7},    {-35, 10, 7},    {-10, -5, 7},
    {-10, 5, 7},    {10, 5, 7},     {10, -5, 7},     {15, -25, 7},    {15, 25, 7},
    {45, 25, 7},    {50, 20, 7},    {50, -20, 7},    {45, -25, 7},    {30, -15, 7},
    {30, 15, 7},    {35, 15, 7},    {35, -15, 7},
};

struct BuiltinElement {
    int count;
    int points[5];
};

// The numbers are point numbers, not table indexes: 1 means builtinPoints[0]. No row holds more
// than five, so longer outlines run on from row to row by repeating the last point: elements 13 to
// 18 trace points 17 to 39 and return to 17.
const BuiltinElement builtinElements[22] = {
    {5, {1, 2, 3, 4, 1}},
    {5, {5, 6, 7, 8, 5}},
    {5, {9, 10, 11, 12, 9}},
    {5, {13, 14, 15, 16, 13}},
    {2, {9, 1}},
    {2, {13, 5}},
    {2, {14, 6}},
    {2, {10, 2}},
    {2, {11, 3}},
    {2, {15, 7}},
    {2, {16, 8}},
    {2, {12, 4}},
    {5, {17, 18, 19, 20, 21}},
    {5, {21, 22, 23, 24, 25}},
    {5, {25, 26, 27, 28, 29}},
    {5, {29, 30, 31, 32, 33}},
    {5, {33, 34, 35, 36, 37}},
    {4, {37, 38, 39, 17}},
    {5, {40, 41, 42, 43, 40}},
    {5, {44, 45, 46, 47, 48}},
    {3, {48, 49, 44}},
    {5, {50, 51, 52, 53, 50}},
};

// FIRST and LAST are element numbers, both included.
struct BuiltinName {
    int first, last;
    const char* name;
};

// Ends with the entry whose first element is 0.
const BuiltinName builtinNames[] = {
    {1, 12, "Rahmen"}, {13, 18, "3"}, {19, 19, "-"}, {20, 22, "D"}, {0, 0, ""},
};

} // namespace

void buildDefaultObject() {
    if (scene.pointCount != 0 && scene.elementCount != 0) return;
    scene.pointCount = 53;
    scene.elementCount = 22;
    scene.planeCount = 0;
    // allocateScene takes no arguments, so the counts have to stand in the scene before it runs,
    // and the tables are filled only after it.
    allocateScene();
    for (int i = 1; i <= 53; ++i) {
        scene.pointX[i] = builtinPoints[i - 1].x;
        scene.pointY[i] = builtinPoints[i - 1].y;
        scene.pointZ[i] = builtinPoints[i - 1].z;
    }
    fitToScreen(); // needs only the points
    for (int e = 1; e <= 22; ++e) {
        const BuiltinElement& element = builtinElements[e - 1];
        scene.elementPointCount[e] = int16_t(element.count);
        for (int k = 1; k <= element.count; ++k)
            elementPoint(e, k) = int16_t(element.points[k - 1]);
    }
    for (const BuiltinName* entry = builtinNames; entry->first != 0; ++entry)
        for (int e = entry->first; e <= entry->last; ++e)
            scene.elementNames[e] = entry->name;
}
