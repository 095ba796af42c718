// The frame-rate report of the display backends (QZSAVER_FPS=1).
#include "platform/internal.h"

#include <chrono>
#include <cstdio>

namespace platform::internal {

namespace {

// Written by reportFrameRate; constructed at program start, so programStart is that time.
struct FrameRate {
    // Read once, at construction: changing the variable later has no effect.
    bool enabled = envInteger("QZSAVER_FPS", 0) != 0;
    std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
    // Start of the current measuring interval; not meaningful until the first report sets it.
    std::chrono::steady_clock::time_point secondStart;
    bool firstShown = false;
    int frames = 0;
};

FrameRate frameRate;

} // namespace

void reportFrameRate() {
    if (!frameRate.enabled) return;
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!frameRate.firstShown) {
        frameRate.firstShown = true;
        frameRate.secondStart = now;
        std::fprintf(stderr, "fps: first frame %.0f ms after start\n",
                     duration<double, std::milli>(now - frameRate.programStart).count());
        std::fflush(stderr);
        return;
    }
    // The first frame opened the interval uncounted, so this counts the gaps between frames.
    ++frameRate.frames;
    const double elapsed = duration<double>(now - frameRate.secondStart).count();
    if (elapsed >= 1.0) {
        // Divides by the real elapsed time because an interval ends on a frame, usually past one
        // second: 31 frames in 1.24 s print 25.0.
        std::fprintf(stderr, "fps: %.1f\n", frameRate.frames / elapsed);
        std::fflush(stderr);
        frameRate.frames = 0;
        frameRate.secondStart = now;
    }
}

} // namespace platform::internal
