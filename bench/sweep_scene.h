// The largest scene the benchmarks draw: a torus swept about the y axis, 217 steps of a
// 151-point ring, every ring joined to the next by four-cornered planes, 32767 planes over
// 32767 points, in the order a sweep makes them (ring after ring), fitted to W x H.
#pragma once

#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "records/settings.h"
#include "settings/settings.h"

#include <cmath>

// Empty tables for POINTS points and ELEMENTS elements, the default settings and view, the fit
// size W x H.
inline void startBenchScene(int points, int elements, int width, int height) {
    resetScene();
    resetView();
    resetDisplay();
    settings = Settings{};
    setDefaultSettings();
    display.fitWidth = int16_t(width), display.fitHeight = int16_t(height);
    scene.pointCount = int16_t(points);
    scene.elementCount = int16_t(elements);
    allocateScene();
}

inline void buildSweep(int width, int height) {
    const int steps = 217, ring = 151;
    startBenchScene(steps * ring, steps * ring, width, height);
    for (int j = 0; j < steps; ++j)
        for (int k = 0; k < ring; ++k) {
            const double a = 2 * pi * j / steps, b = 2 * pi * k / ring;
            const double r = 60 + 25 * std::cos(b);
            const int p = j * ring + k + 1;
            scene.pointX[p] = r * std::cos(a);
            scene.pointY[p] = 25 * std::sin(b);
            scene.pointZ[p] = r * std::sin(a);
        }
    for (int j = 0; j < steps; ++j)
        for (int k = 0; k < ring; ++k) {
            const int e = j * ring + k + 1;
            const int a = j * ring + k + 1, b = j * ring + (k + 1) % ring + 1;
            const int c = ((j + 1) % steps) * ring + (k + 1) % ring + 1;
            const int d = ((j + 1) % steps) * ring + k + 1;
            const int list[5] = {a, b, c, d, a};
            for (int s = 0; s < 5; ++s)
                elementPoint(e, s + 1) = int16_t(list[s]);
            scene.elementPointCount[e] = 5;
            scene.elementIsPlane[e] = 1;
            scene.elementColor[e] = Rgb{200, uint8_t(100 + k % 100), 60};
        }
    scene.planeCount = int16_t(steps * ring);
}
