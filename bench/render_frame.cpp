// Milliseconds per frame at 1920 x 1080: the built-in object (wireframe), a 32767-plane
// shaded sweep (solid, depth-sorted) and a 5000-label scene, each turning as the saver's
// automatic motion turns it, one frame per iteration.
#include "geometry/builtin.h"
#include "platform/gdi.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int W = 1920, H = 1080;

void startScene(int points, int elements) {
    resetScene();
    resetView();
    resetDisplay();
    settings = Settings{};
    setDefaultSettings();
    display.fitWidth = W, display.fitHeight = H;
    scene.pointCount = int16_t(points);
    scene.elementCount = int16_t(elements);
    allocateScene();
}

// A torus swept about the y axis: 217 steps of a 151-point ring, every ring joined to the
// next by four-cornered planes, 32767 planes over 32767 points, in the order a sweep makes
// them (ring after ring).
void buildSweep() {
    const int steps = 217, ring = 151;
    startScene(steps * ring, steps * ring);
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

// 5000 labels of every kind on a 50 x 100 grid, the default flags with labels on.
void buildLabels() {
    startScene(5000, 0);
    const char* kinds[] = {"[TEXT/255/255/0/Sun]", "[TEXT/z]", "[TEXT/0/255/0/x]", "[TEXT/Hello]",
                           "[TEXT/0/200/255/n]"};
    for (int p = 1; p <= 5000; ++p) {
        scene.pointX[p] = ((p - 1) % 100) * 4 - 200;
        scene.pointY[p] = ((p - 1) / 100) * 4 - 100;
        scene.pointZ[p] = (p % 7) * 5;
        scene.pointNames[p] = kinds[p % 5];
    }
    settings.settingsFlags |= flagLabels;
}

void runFrames(benchmark::State& state) {
    prepareView();
    Surface surface;
    createSurface(surface, W, H);
    DeviceContext dc;
    dc.target = &surface;
    TumbleState tumble;
    tumbleBegin(tumble);
    renderScene(dc); // the first frame sizes every scratch table
    for (auto _ : state) {
        tumbleStep(tumble);
        renderScene(dc);
        benchmark::DoNotOptimize(surface.pixels.data());
    }
}

void builtinWireframe(benchmark::State& state) {
    startScene(0, 0);
    resetScene();
    buildDefaultObject();
    runFrames(state);
}

void shadedSweep(benchmark::State& state) {
    buildSweep();
    runFrames(state);
}

void labels5000(benchmark::State& state) {
    buildLabels();
    runFrames(state);
}

BENCHMARK(builtinWireframe)->Unit(benchmark::kMillisecond);
BENCHMARK(shadedSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(labels5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
