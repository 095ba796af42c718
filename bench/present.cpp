// Frames reaching an X window (an Xvfb of its own): a 1920 x 1080 frame through the saver's
// image transfer against a plain memcpy of the same frame in the same run (goal: at most 2
// times), and the built-in object drawn and shown unpaced at 1080p (goal: 500 frames/s) and
// at 3840 x 2160 (goal: 60 frames/s).
#include "geometry/builtin.h"
#include "platform/gdi.h"
#include "present_x11.h"
#include "records/display.h"
#include "records/model.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "xvfb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Window numbers by size, made on first use.
int windowOf(int width, int height) {
    static std::map<long, int> windows;
    const long key = long(width) << 16 | height;
    if (!windows.count(key)) windows[key] = benchWindow(width, height);
    return windows[key];
}

Surface frameOf(int width, int height) {
    Surface s;
    createSurface(s, width, height);
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    return s;
}

void memcpyFrame(benchmark::State& state) {
    const Surface frame = frameOf(1920, 1080);
    std::vector<uint32_t> copy(frame.pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.pixels.data(), frame.pixels.size() * 4);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size() * 4));
}

// The same copy between frames that do not stay in the cache (eight of each side, 66 MB),
// as a frame the renderer has just finished and an image the server reads are.
void memcpyFrameUncached(benchmark::State& state) {
    const Surface frame = frameOf(1920, 1080);
    std::vector<std::vector<uint32_t>> from(8, frame.pixels), to(8, frame.pixels);
    size_t i = 0;
    for (auto _ : state) {
        std::memcpy(to[i % 8].data(), from[(i + 3) % 8].data(), frame.pixels.size() * 4);
        benchmark::DoNotOptimize(to[i % 8].data());
        benchmark::ClobberMemory();
        ++i;
    }
}

// Frame after frame, as the loop sends them: each waits only for the one before the last.
void presentFrame(benchmark::State& state) {
    const int w = windowOf(1920, 1080);
    const Surface frame = frameOf(1920, 1080);
    benchPresent(w, frame);
    for (auto _ : state)
        benchPresent(w, frame);
    benchFinish(w);
    state.counters["shm"] = benchUsesSharedMemory(w) ? 1 : 0;
}

// One frame until the server has taken it.
void presentFrameAndWait(benchmark::State& state) {
    const int w = windowOf(1920, 1080);
    const Surface frame = frameOf(1920, 1080);
    for (auto _ : state) {
        benchPresent(w, frame);
        benchFinish(w);
    }
}

// The built-in object's tumble, each frame drawn and shown, no pacing.
void builtinShown(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int w = windowOf(width, height);
    resetScene();
    display.fitWidth = int16_t(width), display.fitHeight = int16_t(height);
    buildDefaultObject();
    prepareView();
    Surface surface;
    createSurface(surface, width, height);
    DeviceContext dc;
    dc.target = &surface;
    TumbleState tumble;
    tumbleBegin(tumble);
    for (auto _ : state) {
        tumbleStep(tumble);
        renderScene(dc);
        benchPresent(w, surface);
    }
    benchFinish(w);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(memcpyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(memcpyFrameUncached)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(presentFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(presentFrameAndWait)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(builtinShown)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Prints the runs as usual and keeps each run's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> times; // ms
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    setenv("QZSAVER_DISPLAY", "headless", 1); // the renderer's platform: no window of its own
    BenchXvfb server;
    if (!server.start("3840x2160x24") || !openBenchDisplay(server.name.c_str())) {
        std::fprintf(stderr, "present: needs Xvfb\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Milliseconds a run of the benchmark NAME (with its arguments) took, 0 when it did not run.
    const auto ms = [&](const std::string& name) {
        for (const auto& [run, time] : reporter.times)
            if (run == name || run.rfind(name + "/", 0) == 0) return time;
        return 0.0;
    };
    const double copy = ms("memcpyFrame"), uncached = ms("memcpyFrameUncached");
    const double present = ms("presentFrame"), waited = ms("presentFrameAndWait");
    if (copy > 0 && present > 0)
        std::printf("present 1080p: %.2f ms a frame, %.2f ms until the server has it; memcpy "
                    "%.2f ms (uncached %.2f ms): ratio %.2f (goal at most 2), %.2f to the "
                    "uncached copy\n",
                    present, waited, copy, uncached, present / copy,
                    uncached > 0 ? present / uncached : 0.0);
    const double hd = ms("builtinShown/1920/1080"), uhd = ms("builtinShown/3840/2160");
    std::printf("built-in object shown unpaced: 1080p %.0f frames/s (goal 500), 4K %.0f "
                "frames/s (goal 60)\n",
                hd > 0 ? 1000 / hd : 0.0, uhd > 0 ? 1000 / uhd : 0.0);
    benchmark::Shutdown();
    closeBenchDisplay();
    return 0;
}
