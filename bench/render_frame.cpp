// Milliseconds per frame at 1920 x 1080: the built-in object (wireframe), a 32767-plane
// shaded sweep (solid, depth-sorted) and a 5000-label scene, each turning as the saver's
// automatic motion turns it, one frame per iteration. Then the whole 300-frame tumble of the
// sweep, every frame timed, at 1920 x 1080 and 3840 x 2160 with 1, 2, 4 and 8 threads: the
// worst frame of a single pass, the mean, the 99th percentile and the worst of each frame's
// best pass, and the speed-up over one thread; that speed-up at 3840 x 2160 again with both
// thread counts drawing each frame in turn; the one-thread 1080p tumble in turn with its
// floor; and the depth sort of that tumble's frames alone.
#include "geometry/builtin.h"
#include "raster/gdi.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/model.h"
#include "render/depth.h"
#include "render/pool.h"
#include "render/renderer.h"
#include "render/shading.h"
#include "saver/motion.h"
#include "settings/settings.h"
#include "sweep_scene.h"

#include "host_steal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

int W = 1920, H = 1080; // the surface of the frames being measured

void startScene(int points, int elements) {
    startBenchScene(points, elements, W, H);
}

void buildSweep() {
    ::buildSweep(W, H);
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
    renderThreads = 1;
    W = 1920, H = 1080;
    display.fitWidth = int16_t(W), display.fitHeight = int16_t(H);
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

// The sweep, fitted and viewed for a W x H surface, and a drawing target of that size.
struct SweepTarget {
    Surface surface;
    DeviceContext dc;
};
void prepareSweep(SweepTarget& t) {
    buildSweep();
    display.fitWidth = int16_t(W), display.fitHeight = int16_t(H);
    prepareView();
    createSurface(t.surface, W, H);
    t.dc.target = &t.surface;
}

// One frame of the sweep's tumble at 1920 x 1080 on one thread, drawn again each iteration:
// the tumble's worst frames alone, to profile without the rest of the cycle.
void sweepFrame(benchmark::State& state) {
    W = 1920, H = 1080;
    renderThreads = 1;
    SweepTarget target;
    prepareSweep(target);
    Surface& surface = target.surface;
    DeviceContext& dc = target.dc;
    renderScene(dc);
    TumbleState tumble;
    tumbleBegin(tumble);
    for (int frame = 0; frame < int(state.range(0)); ++frame)
        tumbleStep(tumble);
    for (auto _ : state) {
        renderScene(dc);
        benchmark::DoNotOptimize(surface.pixels.data());
    }
    renderThreads = 0;
}

// Frame times of a whole tumble, as the saver plays it from its first frame. A viewer sees
// single passes: the worst frame of each pass (their least and greatest over the passes) is
// the headline; beside it the mean, the 99th percentile and the worst of each frame's best
// time over the passes (what a frame costs without another process taking the core).
struct TumbleTimes {
    double mean = 0, p99 = 0, worstBest = 0, worstPassLow = 0, worstPassHigh = 0;
};
std::map<std::string, TumbleTimes> tumbles;

constexpr int tumbleFrames = 300, tumblePasses = 3;

// Plays the tumble cycle once from the view START: each of its frames is stepped, then
// DRAW(frame) draws it.
template <class Draw> void playTumble(const ViewState& start, Draw draw) {
    view = start;
    TumbleState tumble;
    tumbleBegin(tumble);
    for (int frame = 0; frame < tumbleFrames; ++frame) {
        tumbleStep(tumble);
        draw(frame);
    }
}

// The whole tumble cycle of the sweep, frames 1 to 300, at the size and thread count the
// arguments name; each iteration plays the cycle once from its start.
void sweepTumble(benchmark::State& state) {
    W = int(state.range(0)), H = int(state.range(1));
    renderThreads = int(state.range(2));
    SweepTarget target;
    prepareSweep(target);
    Surface& surface = target.surface;
    DeviceContext& dc = target.dc;
    const ViewState start = view;
    renderScene(dc); // sizes every scratch table and starts the threads
    std::vector<double> best(tumbleFrames, 1e300), passWorst;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        double worst = 0;
        playTumble(start, [&](int frame) {
            const auto t0 = Clock::now();
            renderScene(dc);
            benchmark::DoNotOptimize(surface.pixels.data());
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            best[size_t(frame)] = std::min(best[size_t(frame)], ms);
            worst = std::max(worst, ms);
        });
        passWorst.push_back(worst);
    }
    TumbleTimes t;
    for (double ms : best)
        t.mean += ms / double(best.size());
    std::sort(best.begin(), best.end());
    t.p99 = best[size_t(0.99 * double(best.size() - 1))];
    t.worstBest = best.back();
    t.worstPassLow = *std::min_element(passWorst.begin(), passWorst.end());
    t.worstPassHigh = *std::max_element(passWorst.begin(), passWorst.end());
    state.counters["mean_ms"] = t.mean;
    state.counters["p99_ms"] = t.p99;
    state.counters["worst_pass_ms"] = t.worstPassHigh;
    state.counters["worst_best_ms"] = t.worstBest;
    tumbles[std::to_string(W) + "x" + std::to_string(H) + " " + std::to_string(renderThreads)] = t;
    renderThreads = 0;
}

// The same tumble drawn with one thread and with the thread count the arguments name, frame
// by frame in turn, so that both see the same load of a shared machine. On screen a frame
// follows the frame before drawn the same way, its threads awake and its tables in their
// caches; so each setting draws the frame before again, then the frame that is timed: the
// speed-up is the ratio of their total times over the whole cycle. The frames before, each
// drawn just after the other setting's frame, give the ratio of frames that start cold.
struct SpeedUp {
    double warm = 0, cold = 0;
};
std::map<std::string, SpeedUp> speedUps;

void sweepSpeedUp(benchmark::State& state) {
    W = int(state.range(0)), H = int(state.range(1));
    const int threads = int(state.range(2));
    SweepTarget target;
    prepareSweep(target);
    Surface& surface = target.surface;
    DeviceContext& dc = target.dc;
    const ViewState start = view;
    for (int n : {1, threads}) {
        renderThreads = n;
        renderScene(dc); // sizes every scratch table and starts the threads
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration timed[2]{}, before[2]{}; // one thread, many
    for (auto _ : state) {
        ViewState lastView = start;
        double lastShade = shading.planeShade; // the shade the frame before started from
        playTumble(start, [&](int) {
            const ViewState now = view;
            const double shade = shading.planeShade;
            for (int s = 0; s < 2; ++s) {
                renderThreads = s == 0 ? 1 : threads;
                shading.planeShade = lastShade, view = lastView;
                const auto t0 = Clock::now();
                renderScene(dc);
                benchmark::DoNotOptimize(surface.pixels.data());
                const auto t1 = Clock::now();
                view = now; // the frame before leaves the shade this one starts from
                renderScene(dc);
                benchmark::DoNotOptimize(surface.pixels.data());
                before[s] += t1 - t0, timed[s] += Clock::now() - t1;
            }
            lastView = now, lastShade = shade;
        });
    }
    const SpeedUp ratio{double(timed[0].count()) / double(timed[1].count()),
                        double(before[0].count()) / double(before[1].count())};
    state.counters["speed_up"] = ratio.warm;
    state.counters["cold_speed_up"] = ratio.cold;
    speedUps[std::to_string(W) + "x" + std::to_string(H) + " " + std::to_string(threads)] = ratio;
    renderThreads = 0;
}

// The floor of a one-thread frame of the sweep: what any renderer must at least do, a memset
// of the surface and a store of every drawn polygon's area as spans, one colour each. The
// spans of each frame are found before it is timed (from the vertices the frame drew, rows
// sampled at integer positions by the even-odd rule), then the frame is drawn and the floor
// replayed in turn; the counter is the ratio of their means over the whole tumble.
struct Span {
    uint32_t at, n, colour;
};

void spansOf(const int16_t* xs, const int16_t* ys, int n, uint32_t colour, std::vector<Span>& out) {
    int top = ys[0], bottom = ys[0];
    for (int i = 1; i < n; ++i)
        top = std::min<int>(top, ys[i]), bottom = std::max<int>(bottom, ys[i]);
    top = std::max(top, 0), bottom = std::min(bottom, H);
    int crossings[64];
    for (int y = top; y < bottom; ++y) {
        int c = 0;
        for (int i = 0, j = n - 1; i < n && c < 64; j = i++) {
            const int ya = ys[j], yb = ys[i];
            if ((ya <= y) == (yb <= y)) continue;
            crossings[c++] = int(std::ceil(xs[j] + double(y - ya) * (xs[i] - xs[j]) / (yb - ya)));
        }
        std::sort(crossings, crossings + c);
        for (int k = 0; k + 1 < c; k += 2) {
            const int x0 = std::max(crossings[k], 0), x1 = std::min(crossings[k + 1], W);
            if (x0 < x1) out.push_back(Span{uint32_t(y * W + x0), uint32_t(x1 - x0), colour});
        }
    }
}

std::vector<double> floorFigures; // mean frame ms, mean floor ms, ratio

void sweepFloor(benchmark::State& state) {
    W = 1920, H = 1080;
    renderThreads = 1;
    SweepTarget target;
    prepareSweep(target);
    Surface& surface = target.surface;
    DeviceContext& dc = target.dc;
    const ViewState start = view;
    renderScene(dc);
    std::vector<Span> spans;
    using Clock = std::chrono::steady_clock;
    Clock::duration frames{}, floors{};
    int count = 0;
    for (auto _ : state)
        playTumble(start, [&](int) {
            const double shade = shading.planeShade;
            renderScene(dc); // untimed: the depth order and marks of this frame
            spans.clear();
            for (int k = scene.elementCount; k >= 1; --k) {
                const int e = scene.depthOrder[size_t(2 * k + 1)];
                const int n = collectPlaneVertices(e);
                if (n >= 3)
                    spansOf(scene.polygonX.data(), scene.polygonY.data(), n,
                            0x10101u * uint32_t(e & 255), spans);
            }
            shading.planeShade = shade;
            const auto t0 = Clock::now();
            renderScene(dc);
            benchmark::DoNotOptimize(surface.pixels.data());
            const auto t1 = Clock::now();
            uint32_t* pixels = surface.pixels.data();
            std::memset(pixels, 0, surface.pixels.size() * sizeof(uint32_t));
            for (const Span& span : spans)
                std::fill_n(pixels + span.at, span.n, span.colour);
            benchmark::DoNotOptimize(surface.pixels.data());
            const auto t2 = Clock::now();
            frames += t1 - t0, floors += t2 - t1;
            ++count;
        });
    const double frameMs = std::chrono::duration<double, std::milli>(frames).count() / count;
    const double floorMs = std::chrono::duration<double, std::milli>(floors).count() / count;
    state.counters["frame_ms"] = frameMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["frame_over_floor"] = frameMs / floorMs;
    floorFigures = {frameMs, floorMs, frameMs / floorMs};
    renderThreads = 0;
}

// The depth sort of the sweep alone, on the keys of every frame of its one-thread 1080p
// tumble: each frame is drawn untimed, its keys taken again in element order, then sorted.
void sweepSort(benchmark::State& state) {
    W = 1920, H = 1080;
    renderThreads = 1;
    SweepTarget target;
    prepareSweep(target);
    const ViewState start = view;
    renderScene(target.dc);
    using Clock = std::chrono::steady_clock;
    Clock::duration sorting{};
    int count = 0;
    for (auto _ : state)
        playTumble(start, [&](int) {
            renderScene(target.dc);
            buildSortKeys();
            const auto t0 = Clock::now();
            sortRange(1, scene.elementCount);
            benchmark::DoNotOptimize(scene.depthOrder.data());
            sorting += Clock::now() - t0;
            ++count;
        });
    state.counters["sort_ms"] = std::chrono::duration<double, std::milli>(sorting).count() / count;
    renderThreads = 0;
}

BENCHMARK(builtinWireframe)->Unit(benchmark::kMillisecond);
BENCHMARK(shadedSweep)->Unit(benchmark::kMillisecond);
BENCHMARK(labels5000)->Unit(benchmark::kMillisecond);
BENCHMARK(sweepFrame)->Arg(52)->ArgName("frame")->Unit(benchmark::kMillisecond);
BENCHMARK(sweepFloor)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(sweepSort)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(sweepTumble)
    ->ArgsProduct({{1920}, {1080}, {1, 2, 4, 8}})
    ->ArgsProduct({{3840}, {2160}, {1, 2, 4, 8}})
    ->ArgNames({"w", "h", "threads"})
    ->Iterations(tumblePasses)
    ->Unit(benchmark::kSecond);
BENCHMARK(sweepSpeedUp)
    ->ArgsProduct({{3840}, {2160}, {2, 4, 8}})
    ->ArgNames({"w", "h", "threads"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    const StealMeter steal;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (!tumbles.empty()) {
        std::printf("\n32767-plane sweep, frames 1..300 of the tumble, %d passes (ms): the worst "
                    "frame of a single pass (least - greatest over the passes); beside it the "
                    "mean, p99 and worst of each frame's best of the passes:\n",
                    tumblePasses);
        std::printf("  %-10s %7s %15s %7s %7s %10s %9s\n", "size", "threads", "worst (1 pass)",
                    "mean", "p99", "worst best", "speed-up");
        for (const char* size : {"1920x1080", "3840x2160"})
            for (int threads : {1, 2, 4, 8}) {
                const auto it = tumbles.find(std::string(size) + " " + std::to_string(threads));
                if (it == tumbles.end()) continue;
                const auto one = tumbles.find(std::string(size) + " 1");
                const double speedUp =
                    one == tumbles.end() ? 0 : one->second.mean / it->second.mean;
                const TumbleTimes& t = it->second;
                std::printf("  %-10s %7d %7.2f - %5.2f %7.2f %7.2f %10.2f %8.2fx\n", size, threads,
                            t.worstPassLow, t.worstPassHigh, t.mean, t.p99, t.worstBest, speedUp);
            }
        std::printf("targets: worst <= 16.7 ms at 3840x2160 with 8 threads and at 1920x1080 with "
                    "1 thread; 4 threads at least 3.5x one at 3840x2160\n");
    }
    if (!floorFigures.empty())
        std::printf("\n1920x1080 one-thread tumble, in turn with its floor (memset + the drawn "
                    "polygons' spans): frame mean %.2f ms, floor mean %.2f ms, ratio %.2f (target "
                    "at most 3)\n",
                    floorFigures[0], floorFigures[1], floorFigures[2]);
    if (!speedUps.empty()) {
        std::printf("\nspeed-up over one thread, the whole tumble drawn frame by frame in turn, "
                    "each frame after the frame before drawn the same way (beside it: those "
                    "frames before, each just after the other setting's frame):\n");
        for (const auto& [what, ratio] : speedUps)
            std::printf("  %s threads: %.2fx (cold %.2fx)\n", what.c_str(), ratio.warm,
                        ratio.cold);
        std::printf("target: 4 threads at least 3.5x one at 3840x2160\n");
    }
    benchmark::Shutdown();
    steal.report();
    return 0;
}
