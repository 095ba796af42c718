// Frames reaching an X window (an Xvfb of its own): a 1920 x 1080 frame through the saver's
// image transfer against a plain memcpy of the same frame in the same run (goal: at most 2
// times), and the built-in object drawn and shown unpaced at 1080p (goal: 500 frames/s) and
// at 3840 x 2160 (goal: 60 frames/s). Each present runs both ways: drawn straight into the
// shared image (the saver's way on a visual that takes our pixels), and copied into it from
// the surface's own memory (other visuals' way, with their conversion left out). Last, the
// saver itself (`qzsaver /s --fps 0`, its own window) shows the built-in object on an Xvfb of
// each size, and its own count of frames a second is reported. The 32767-plane torus is shown
// the same two ways at 1080p, on one thread and on the default threads: drawing into the
// shared image (4 KiB pages) against drawing into the surface's own memory (large pages) and
// copying.
#include "geometry/builtin.h"
#include "raster/gdi.h"
#include "present_x11.h"
#include "records/display.h"
#include "records/model.h"
#include "render/pool.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "support/xvfb_process.h"
#include "sweep_scene.h"
#include "time_reporter.h"

#include "host_steal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// Window numbers by size and way, made on first use.
int windowOf(int width, int height, bool direct) {
    static std::map<long, int> windows;
    const long key = long(width) << 17 | long(height) << 1 | (direct ? 1 : 0);
    if (!windows.count(key)) windows[key] = benchWindow(width, height, direct);
    benchRaise(windows[key]);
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
    const std::vector<uint32_t> pixels(frame.pixels.begin(), frame.pixels.end());
    std::vector<std::vector<uint32_t>> from(8, pixels), to(8, pixels);
    size_t i = 0;
    for (auto _ : state) {
        std::memcpy(to[i % 8].data(), from[(i + 3) % 8].data(), frame.pixels.size() * 4);
        benchmark::DoNotOptimize(to[i % 8].data());
        benchmark::ClobberMemory();
        ++i;
    }
}

// Frame after frame, as the loop sends them: each waits only for the one before the last.
// Drawn straight into the images, the frame is whatever they hold, which costs the server
// the same.
void presentFrame(benchmark::State& state) {
    const bool direct = state.range(0) != 0;
    const int w = windowOf(1920, 1080, direct);
    Surface frame = frameOf(1920, 1080);
    benchPresent(w, frame);
    for (auto _ : state)
        benchPresent(w, frame);
    benchFinish(w);
    state.counters["shm"] = benchUsesSharedMemory(w) ? 1 : 0;
    state.counters["direct"] = frame.pixels.borrowed() ? 1 : 0;
}

// One frame until the server has taken it.
void presentFrameAndWait(benchmark::State& state) {
    const bool direct = state.range(0) != 0;
    const int w = windowOf(1920, 1080, direct);
    Surface frame = frameOf(1920, 1080);
    for (auto _ : state) {
        benchPresent(w, frame);
        benchFinish(w);
    }
}

// The prepared scene's tumble on a W x H surface, each frame drawn and shown in window N, no
// pacing; counts the frames a second.
void showTumble(benchmark::State& state, int n, int width, int height) {
    Surface surface;
    createSurface(surface, width, height);
    DeviceContext dc;
    dc.target = &surface;
    TumbleState tumble;
    tumbleBegin(tumble);
    for (auto _ : state) {
        tumbleStep(tumble);
        renderScene(dc);
        benchPresent(n, surface);
    }
    benchFinish(n);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The built-in object's tumble, each frame drawn and shown, no pacing.
void builtinShown(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool direct = state.range(2) != 0;
    const int w = windowOf(width, height, direct);
    resetScene();
    display.fitWidth = int16_t(width), display.fitHeight = int16_t(height);
    buildDefaultObject();
    prepareView();
    showTumble(state, w, width, height);
}

// The torus's tumble at 1080p, each frame drawn and shown, no pacing; on one thread or on the
// default threads.
void torusShown(benchmark::State& state) {
    const bool direct = state.range(0) != 0;
    renderThreads = int(state.range(1));
    const int w = windowOf(1920, 1080, direct);
    buildSweep(1920, 1080);
    prepareView();
    showTumble(state, w, 1920, 1080);
    renderThreads = 0;
}

// `qzsaver /s --fps 0` on an Xvfb of W x H, with a scene folder whose DEMO.QZL is empty (so
// the saver shows the built-in object), for 7 seconds: the mean of the frames a second it
// reports, the first second left out.
void saverUnpaced(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    XvfbProcess server;
    if (!server.start(screen.c_str())) return state.SkipWithError("no Xvfb");
    char pattern[] = "/tmp/qzbench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/DEMO.QZL").close();
    const std::string err = folder + "/stderr.txt";
    double fps = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 2);
            std::string display = "DISPLAY=" + server.name, home = "HOME=" + folder;
            char* env[] = {display.data(), home.data(), const_cast<char*>("QZSAVER_FPS=1"),
                           nullptr};
            const std::string program = std::string(QZ_BINARY_DIR) + "/qzsaver";
            execle(program.c_str(), program.c_str(), "--folder", folder.c_str(), "--fps", "0", "/s",
                   static_cast<char*>(nullptr), env);
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(7));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::ifstream in(err);
        std::string line;
        double sum = 0;
        int seconds = -1; // the first second's count is left out
        while (std::getline(in, line))
            if (line.rfind("fps: ", 0) == 0 && line.find("first") == std::string::npos &&
                ++seconds > 0)
                sum += std::atof(line.c_str() + 5);
        fps = seconds > 0 ? sum / seconds : 0;
        state.SetIterationTime(fps > 0 ? 1 / fps : 0);
    }
    std::filesystem::remove_all(folder);
    state.counters["frames/s"] = fps;
}

BENCHMARK(memcpyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(memcpyFrameUncached)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(presentFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(presentFrameAndWait)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(builtinShown)
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 1})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(torusShown)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->ArgNames({"direct", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

BENCHMARK(saverUnpaced)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const StealMeter steal;
    setenv("QZSAVER_DISPLAY", "headless", 1); // the renderer's platform: no window of its own
    XvfbProcess server;
    if (!server.start("3840x2160x24") || !openBenchDisplay(server.name.c_str())) {
        std::fprintf(stderr, "present: needs Xvfb\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Milliseconds a run of the benchmark NAME (with its arguments) took, 0 when it did not run.
    const auto ms = [&](const std::string& name) {
        for (const auto& [run, time] : reporter.times)
            if (run == name || run.rfind(name + "/", 0) == 0) return time;
        return 0.0;
    };
    const double copy = ms("memcpyFrame"), uncached = ms("memcpyFrameUncached");
    const auto rate = [](double ms) { return ms > 0 ? 1000 / ms : 0.0; };
    for (const char* way : {"1", "0"}) {
        const char* shown = *way == '1' ? "drawn into the image" : "copied";
        const double present = ms(std::string("presentFrame/") + way);
        const double waited = ms(std::string("presentFrameAndWait/") + way);
        if (copy > 0 && present > 0)
            std::printf("present 1080p, %s: %.2f ms a frame, %.2f ms until the server has it; "
                        "memcpy %.2f ms (uncached %.2f ms): ratio %.2f (goal at most 2), %.2f "
                        "to the uncached copy\n",
                        shown, present, waited, copy, uncached, present / copy,
                        uncached > 0 ? present / uncached : 0.0);
        const double hd = ms(std::string("builtinShown/1920/1080/") + way);
        const double uhd = ms(std::string("builtinShown/3840/2160/") + way);
        std::printf("built-in object shown unpaced, %s: 1080p %.0f frames/s (goal 500), 4K %.0f "
                    "frames/s (goal 60)\n",
                    shown, rate(hd), rate(uhd));
    }
    for (const char* threads : {"1", "0"})
        std::printf("torus shown unpaced at 1080p, %s: drawn into the image %.2f ms a frame, "
                    "drawn and copied %.2f ms\n",
                    *threads == '1' ? "1 thread" : "default threads",
                    ms(std::string("torusShown/direct:1/threads:") + threads),
                    ms(std::string("torusShown/direct:0/threads:") + threads));
    const double saverHd = ms("saverUnpaced/1920/1080"), saverUhd = ms("saverUnpaced/3840/2160");
    if (saverHd > 0 || saverUhd > 0)
        std::printf("qzsaver /s --fps 0, built-in object: 1080p %.0f frames/s (goal 500), 4K %.0f "
                    "frames/s (goal 60)\n",
                    rate(saverHd), rate(saverUhd));
    benchmark::Shutdown();
    closeBenchDisplay();
    steal.report();
    return 0;
}
