// The Wayland saver against the X one in the same run, on 1920 x 1080 with the largest sample
// (GOBLET.QZL): `qzsaver /s` under a headless sway of its own (run as nobody when we are root,
// since sway refuses root) and `qzsaver --root` on an Xvfb of its own (the hosted X path, MIT-SHM
// transfers). For the default 30 frames a second and for --fps 0 it reports the saver's CPU
// time (user + system) over 8 seconds, its frames a second and the time from the start to the
// first frame. The cases run in turn, X then Wayland, so that a busy host touches both alike;
// under --fps 0 the Wayland saver is paced by the output's refresh (60 Hz headless), the X
// one by nothing; a last case lifts the output's refresh to 1000 Hz to show what the Wayland
// path draws unpaced.
#include "host_steal.h"
#include "saver_process.h"
#include "support/xvfb_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace saverprocess;
using namespace std::chrono_literals;

// Written by main before the benchmarks run.
XvfbProcess xServer;
pid_t swayPid = -1;
std::string work;        // scratch: the scene folder, HOME, the runtime folder, standard error
std::string waylandName; // the sway socket's name in work/run

// A headless sway with one 1920 x 1080 output, as nobody when we are root. False without sway.
bool startSway() {
    namespace fs = std::filesystem;
    const std::string run = work + "/run", config = work + "/sway.conf";
    fs::create_directories(run);
    std::ofstream(config) << "output HEADLESS-1 mode 1920x1080\n";
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (uid == 0)
        if (const passwd* nobody = getpwnam("nobody")) uid = nobody->pw_uid, gid = nobody->pw_gid;
    if (chown(run.c_str(), uid, gid) != 0 || chmod(run.c_str(), 0700) != 0) return false;
    chmod(work.c_str(), 0755);
    swayPid = fork();
    if (swayPid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1), dup2(null, 2);
        if (getuid() == 0 && (setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
        std::string runtime = "XDG_RUNTIME_DIR=" + run, home = "HOME=" + work;
        char* env[] = {runtime.data(),
                       home.data(),
                       const_cast<char*>("WLR_BACKENDS=headless"),
                       const_cast<char*>("WLR_RENDERER=pixman"),
                       const_cast<char*>("WLR_LIBINPUT_NO_DEVICES=1"),
                       const_cast<char*>("PATH=/usr/bin:/bin"),
                       nullptr};
        execle("/usr/bin/sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr), env);
        _exit(127);
    }
    for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(50ms))
        for (const auto& entry : fs::directory_iterator(run)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
                std::this_thread::sleep_for(300ms); // the outputs announced
                waylandName = name;
                return true;
            }
        }
    return false;
}

// Sets the sway output's mode (a refresh rate of its own: "1920x1080@1000Hz").
void setSwayMode(const std::string& mode) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(work + "/run"))
        if (entry.path().filename().string().starts_with("sway-ipc.")) {
            const std::string command = "swaymsg -s '" + entry.path().string() +
                                        "' output HEADLESS-1 mode " + mode + " >/dev/null";
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "swaymsg failed\n");
            std::this_thread::sleep_for(200ms);
        }
}

// One run of the saver with ENV and ARGS, measured; MODE, when given, is the sway output's.
void saverRun(benchmark::State& state, std::vector<std::string> env, std::vector<std::string> args,
              std::string mode) {
    if (!mode.empty()) setSwayMode(mode);
    const std::string err = work + "/stderr.txt";
    env.push_back("HOME=" + work);
    env.push_back("QZSAVER_WINDIR=" + work);
    env.push_back("QZSAVER_FPS=1");
    for (auto _ : state) {
        const auto started = Clock::now();
        const pid_t pid = startSaver(std::string(QZ_BINARY_DIR) + "/qzsaver", args, env, err);
        std::string log;
        const double firstFrameMs = awaitFirstFrame(err, started, log);
        std::this_thread::sleep_for(1s);
        const double cpu0 = cpuSeconds(pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(8s);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        const double cpu = (cpuSeconds(pid) - cpu0) / seconds;
        const std::string fpsLog = readText(err);
        const size_t last = fpsLog.rfind("fps: ");
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(seconds);
        state.counters["saver_cpu_%"] = 100 * cpu;
        state.counters["frames/s"] =
            last == std::string::npos ? 0 : std::atof(fpsLog.c_str() + last + 5);
        state.counters["first_frame_ms"] = firstFrameMs;
    }
}

void registerRun(const std::string& name, std::vector<std::string> env,
                 std::vector<std::string> args, std::string mode = "") {
    benchmark::RegisterBenchmark(name.c_str(), saverRun, env, args, mode)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char** argv) {
    const StealMeter steal;
    char pattern[] = "/tmp/qzbench-wl-XXXXXX";
    work = mkdtemp(pattern);
    namespace fs = std::filesystem;
    if (!xServer.start("1920x1080x24") || !startSway()) {
        std::fprintf(stderr, "wayland_run: needs Xvfb and sway\n");
        return 1;
    }
    const std::string folder = work + "/goblet";
    fs::create_directories(folder);
    fs::copy_file(std::string(QZ_SOURCE_DIR) + "/samples/GOBLET.QZL", folder + "/DEMO.QZL");
    const std::vector<std::string> x = {"DISPLAY=" + xServer.name};
    const std::vector<std::string> wl = {"XDG_RUNTIME_DIR=" + work + "/run",
                                         "WAYLAND_DISPLAY=" + waylandName};
    for (const char* fps : {"30", "0"}) {
        registerRun(std::string("x11Hosted/fps") + fps, x,
                    {"--root", "--folder", folder, "--fps", fps});
        registerRun(std::string("wayland/fps") + fps, wl, {"/s", "--folder", folder, "--fps", fps},
                    "1920x1080@60Hz");
    }
    // What the Wayland path draws when the output's refresh does not hold it back.
    registerRun("wayland/fps0/refresh1000Hz", wl, {"/s", "--folder", folder, "--fps", "0"},
                "1920x1080@1000Hz");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    steal.report();
    kill(swayPid, SIGTERM);
    waitpid(swayPid, nullptr, 0);
    xServer.stop();
    fs::remove_all(work);
    return 0;
}
