// Frame pacing on a real clock, and the wait while nothing can be seen.
#include "saver/pacing.h"

#include "platform/platform.h"
#include "records/options.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The slot of the next frame; written by paceFrame only.
Clock::time_point nextSlot;

} // namespace

void paceFrame() {
    if (platform::headless() || options.framesPerSecond <= 0) return;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options.framesPerSecond));
    auto now = Clock::now();
    if (nextSlot == Clock::time_point{} || now - nextSlot > period) nextSlot = now;
    while (now < nextSlot) {
        // Whole milliseconds up, so the wait never ends just short of the slot and spins.
        const double ms = std::chrono::duration<double, std::milli>(nextSlot - now).count();
        platform::waitEvents(double(int(ms) + 1) / 1000);
        now = Clock::now();
    }
    nextSlot += period;
}

void awaitVisible() {
    while (!platform::outputVisible())
        platform::waitEvents(1.0);
}
