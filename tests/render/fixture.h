// Small scenes for the rendering tests, built straight into the scene tables.
#pragma once

#include "raster/gdi.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "render/shading.h"
#include "settings/settings.h"

#include <initializer_list>
#include <string>

// Empties the scene tables and sizes them for POINTS and ELEMENTS (counts left at 0).
inline void startTables(int points, int elements) {
    resetScene();
    scene.pointCount = int16_t(points);
    scene.elementCount = int16_t(elements);
    allocateScene();
    scene.pointCount = 0;
    scene.elementCount = 0;
}

// Empties every record the renderer reads, then the tables as startTables does.
inline void startScene(int points, int elements) {
    resetView();
    resetDisplay();
    resetShading();
    settings = Settings{};
    startTables(points, elements);
}

inline int addPoint(double x, double y, double z, double radius = 0, std::string name = "") {
    const int i = ++scene.pointCount;
    ensurePoint(i);
    scene.pointX[i] = x, scene.pointY[i] = y, scene.pointZ[i] = z;
    scene.pointRadius[i] = radius;
    scene.pointNames[i] = std::move(name);
    return i;
}

inline int addElement(bool plane, Rgb colour, std::initializer_list<int> points,
                      std::string name = "") {
    const int e = ++scene.elementCount;
    ensureElement(e);
    scene.elementIsPlane[e] = plane;
    scene.elementColor[e] = colour;
    scene.elementNames[e] = std::move(name);
    int slot = 0;
    for (int p : points)
        elementPoint(e, ++slot) = int16_t(p);
    scene.elementPointCount[e] = int16_t(slot);
    if (plane) ++scene.planeCount;
    return e;
}

// The saver's start orientation at distance 1000 with perspective 100 and zoom 10: a point
// (x, y, 0) lands on pixel (W/2 + x, H/2 - y) for whole x, y well inside the surface (the
// centre's P/D term of 0.1 keeps rounding noise away from the truncation). Depth is 1000 - z.
inline void pixelView() {
    view.perspective = 100;
    view.zoom = 10;
    view.viewDistance = 1000;
    view.shiftX = 0;
    view.shiftZ = 0;
    view.nearDepth = 0;
    view.alphaRad = radians(90);
    view.betaRad = radians(180);
    view.gammaRad = 0;
}

// A surface of W x H and a context drawing into it.
struct Canvas {
    Surface surface;
    DeviceContext dc;
    Canvas(int w, int h) {
        createSurface(surface, w, h);
        dc.target = &surface;
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Rgb at(int x, int y) const { return unpackRgb(surface.pixels[size_t(y) * surface.width + x]); }
    int count(Rgb colour) const {
        int n = 0;
        for (uint32_t p : surface.pixels)
            n += p == packRgb(colour);
        return n;
    }
};

inline const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0},
    yellow{255, 255, 0}, cyan{0, 255, 255};

// Display flags and a view for drawing with FLAGS as the settings flags.
inline void drawWith(uint32_t flags) {
    settings.settingsFlags = flags;
    display.darkBackground = (flags & flagDarkBackground) != 0;
    display.solidMode = (flags & flagSolid) != 0 && scene.planeCount != 0;
    display.lineColor =
        display.darkBackground ? settings.lineColorOnDark : settings.lineColorOnLight;
    display.maxAbsCoordinate = 100;
    display.labelSizeFactor = 1;
    pixelView();
}

// A square plane from (x0, y0) to (x1, y1) at height z, in scene units.
inline int addSquare(double x0, double y0, double x1, double y1, double z, Rgb colour,
                     std::string name = "") {
    const int a = addPoint(x0, y0, z), b = addPoint(x1, y0, z), c = addPoint(x1, y1, z),
              d = addPoint(x0, y1, z);
    return addElement(true, colour, {a, b, c, d, a}, std::move(name));
}
