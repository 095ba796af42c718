// The saver as a host runs it: `qzsaver --root` on a 1920 x 1080 Xvfb of its own, paced at
// the default 30 frames a second. For every sample and a 32767-plane torus, with the default
// threads and with `--threads 1` in turn (twice each), it reports the CPU time (user + system)
// of the saver and of the X server over 6 seconds, the time from the start to the first
// frame, and the time from SIGTERM to the exit; at the end, per scene, the range of the
// saver's share of a core both ways and the default's over the cheaper of the two.
#include "saver_process.h"
#include "support/xvfb_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace saverprocess;
using namespace std::chrono_literals;

// Written by main before the benchmarks run.
XvfbProcess server;
std::string work; // a scratch folder: scene folders, HOME, the saver's standard error

// A torus swept from a 151-point ring in 217 steps: 32767 points, 32767 four-cornered planes.
std::string torusScene() {
    const int steps = 217, ring = 151;
    std::string text = "BEGINOBJECT,Torus\r\nBEGINPLOT\r\n";
    char line[160];
    for (int j = 0; j < steps; ++j)
        for (int k = 0; k < ring; ++k) {
            const double a = 2 * M_PI * j / steps, b = 2 * M_PI * k / ring;
            const double r = 60 + 25 * std::cos(b);
            std::snprintf(line, sizeof line, "p,%.4f,%.4f,%.4f\r\n", r * std::cos(a),
                          25 * std::sin(b), r * std::sin(a));
            text += line;
        }
    text += "ENDPLOT\r\nBEGINPLANE\r\n";
    for (int j = 0; j < steps; ++j)
        for (int k = 0; k < ring; ++k) {
            const int a = j * ring + k + 1, b = j * ring + (k + 1) % ring + 1;
            const int c = ((j + 1) % steps) * ring + (k + 1) % ring + 1;
            const int d = ((j + 1) % steps) * ring + k + 1;
            std::snprintf(line, sizeof line, "t,200,%d,60,4,%d,%d,%d,%d\r\n", 100 + k % 100, a, b,
                          c, d);
            text += line;
        }
    return text + "ENDPLANE\r\nENDOBJECT\r\n";
}

// Per scene and thread option, the saver's share of a core in each run.
std::map<std::string, std::map<std::string, std::vector<double>>> shares;

// One run of the saver in FOLDER with THREADS as its --threads value ("" for the default),
// measured.
void hostedRun(benchmark::State& state, const std::string& scene, const std::string& folder,
               const std::string& threads) {
    const std::string err = work + "/stderr.txt";
    for (auto _ : state) {
        std::vector<std::string> args = {"--root", "--folder", folder};
        if (!threads.empty()) args.insert(args.end(), {"--threads", threads});
        const auto started = Clock::now();
        const pid_t pid =
            startSaver(std::string(QZ_BINARY_DIR) + "/qzsaver", args,
                       {"DISPLAY=" + server.name, "HOME=" + work, "QZSAVER_FPS=1"}, err);
        // The first frame: the saver reports it on standard error.
        std::string log;
        const double firstFrameMs = awaitFirstFrame(err, started, log);
        const size_t at = log.find("fps: first frame ");
        const double reportedMs = at == std::string::npos ? 0 : std::atof(log.c_str() + at + 17);

        std::this_thread::sleep_for(1s); // past the first frames
        const double saver0 = cpuSeconds(pid), server0 = cpuSeconds(server.pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(6s);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        const double saverCpu = (cpuSeconds(pid) - saver0) / seconds;
        const double serverCpu = (cpuSeconds(server.pid) - server0) / seconds;
        const std::string fpsLog = readText(err);
        const size_t last = fpsLog.rfind("fps: ");
        const double fps = last == std::string::npos ? 0 : std::atof(fpsLog.c_str() + last + 5);

        const auto term = Clock::now();
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) != pid)
            std::this_thread::sleep_for(100us);
        const double exitMs =
            std::chrono::duration<double, std::milli>(Clock::now() - term).count();

        state.SetIterationTime(seconds);
        shares[scene][threads.empty() ? "default" : "--threads " + threads].push_back(100 *
                                                                                      saverCpu);
        state.counters["saver_cpu_%"] = 100 * saverCpu;
        state.counters["xserver_cpu_%"] = 100 * serverCpu;
        state.counters["frames/s"] = fps;
        state.counters["first_frame_ms"] = firstFrameMs;
        state.counters["first_frame_reported_ms"] = reportedMs;
        state.counters["sigterm_exit_ms"] = exitMs;
        state.counters["exit_code"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!server.start("1920x1080x24")) {
        std::fprintf(stderr, "hosted_run: needs Xvfb\n");
        return 1;
    }
    char pattern[] = "/tmp/qzbench-XXXXXX";
    work = mkdtemp(pattern);
    namespace fs = std::filesystem;
    fs::create_directories(work + "/torus");
    std::ofstream(work + "/torus/DEMO.QZL", std::ios::binary) << torusScene();

    std::vector<std::string> scenes;
    for (const auto& entry : fs::directory_iterator(std::string(QZ_SOURCE_DIR) + "/samples")) {
        const std::string name = entry.path().filename().string();
        fs::create_directories(work + "/" + name);
        fs::copy_file(entry.path(), work + "/" + name + "/DEMO.QZL");
        scenes.push_back(name);
    }
    std::sort(scenes.begin(), scenes.end());
    scenes.push_back("torus");
    for (int round = 0; round < 2; ++round)
        for (const std::string& scene : scenes)
            for (const std::string threads : {"", "1"})
                benchmark::RegisterBenchmark(
                    ("hostedRun/" + scene + (threads.empty() ? "" : "/threads:1")).c_str(),
                    hostedRun, scene, work + "/" + scene, threads)
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nsaver's share of a core at 30 frames/s, 1920x1080 (range over the runs):\n");
    std::printf("  %-12s %15s %15s %18s\n", "scene", "default", "--threads 1", "default / cheaper");
    for (const auto& [scene, byOption] : shares) {
        const auto range = [&](const char* option) {
            const auto it = byOption.find(option);
            if (it == byOption.end() || it->second.empty()) return std::pair<double, double>{};
            const auto [lo, hi] = std::minmax_element(it->second.begin(), it->second.end());
            return std::pair<double, double>{*lo, *hi};
        };
        const auto [dLo, dHi] = range("default");
        const auto [oLo, oHi] = range("--threads 1");
        const double cheaper = std::min(dLo + dHi, oLo + oHi) / 2;
        std::printf("  %-12s %6.1f-%5.1f %%  %6.1f-%5.1f %%  %15.2f\n", scene.c_str(), dLo, dHi,
                    oLo, oHi, cheaper > 0 ? (dLo + dHi) / 2 / cheaper : 0);
    }
    std::printf("targets: default / cheaper at most 1.2 for every scene; samples at most 3 %%, "
                "the torus at most 15 %% of a core\n");
    benchmark::Shutdown();
    fs::remove_all(work);
    return 0;
}
