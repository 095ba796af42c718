// Frames per second of the saver's frame output (render, present, one pump) on a 1920 x 1080
// screen, for the built-in object, a ball of 1728 planes and every sample scene (samples/).
// Headless it measures the
// drawing alone; with DISPLAY set (an X server, Xvfb for example) it opens the real saver
// window and measures the transfer to the screen too. QZSAVER_SCREEN may name another size,
// or more monitors (QZSAVER_SCREEN=1920x1080,1920x1080 headless, or an Xvfb split with
// xrandr --setmonitor): each frame is then drawn for each of them.
#include "geometry/builtin.h"
#include "platform/platform.h"
#include "records/display.h"
#include "records/model.h"
#include "saver/display_prep.h"
#include "saver/motion.h"
#include "saver/saver_mode.h"
#include "scene/loader.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A sphere swept from a 25-point half circle in 5 degree steps.
std::string ballScene() {
    std::string text = "BEGINOBJECT,Ball\r\nBEGINPLOT\r\n";
    const int n = 24;
    for (int i = 0; i <= n; ++i) {
        const double a = 3.141592653589793 * i / n;
        char line[96];
        std::snprintf(line, sizeof line, "P%d,%.3f,0,%.3f\r\n", i, 60 * std::sin(a),
                      60 * std::cos(a));
        text += line;
    }
    text += "ENDPLOT\r\nBEGINLINE\r\nprof,25";
    for (int i = 1; i <= n + 1; ++i)
        text += "," + std::to_string(i);
    return text + "\r\nENDLINE\r\n=GAMMA ROTATE/P,0,360,5,200,120,40\r\nENDOBJECT\r\n";
}

void loadBall() {
    char path[] = "/tmp/qzbench-XXXXXX";
    const int fd = mkstemp(path);
    const std::string text = ballScene();
    if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
    close(fd);
    loadScene(path);
    unlink(path);
}

// Loads the scene: empty PATH the built-in object, "ball" the generated ball, else a file.
void loadBenchScene(const std::string& path) {
    if (path.empty())
        buildDefaultObject();
    else if (path == "ball")
        loadBall();
    else
        loadScene(path);
}

void frames(benchmark::State& state, const std::string& path) {
    resetScene();
    resetDisplay();
    setDefaultSettings();
    settings.settingsFlags = defaultSettingsFlags;
    int width, height;
    platform::clientSize(width, height);
    display.fitWidth = int16_t(width), display.fitHeight = int16_t(height);
    loadBenchScene(path);
    prepareDisplay();
    TumbleState tumble;
    tumbleBegin(tumble);
    for (auto _ : state) {
        tumbleStep(tumble);
        presentFrame();
        benchmark::DoNotOptimize(platform::pumpOneMessage());
    }
    closeDisplay();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(platform::headless() ? "headless" : "desktop");
}

} // namespace

void registerFrames(const std::string& name, const std::string& path) {
    benchmark::RegisterBenchmark(("frames/" + name).c_str(),
                                 [path](benchmark::State& state) { frames(state, path); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

int main(int argc, char** argv) {
    platform::useDesktopBackend();
    if (!std::getenv("DISPLAY")) setenv("QZSAVER_DISPLAY", "headless", 1);
    setenv("QZSAVER_SCREEN", "1920x1080", 0);
    registerFrames("builtin", "");
    registerFrames("ball", "ball");
    std::vector<std::filesystem::path> samples;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QZ_SOURCE_DIR) + "/samples", ignored))
        if (entry.path().extension() == ".QZL") samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    for (const auto& sample : samples)
        registerFrames(sample.stem().string(), sample.string());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
