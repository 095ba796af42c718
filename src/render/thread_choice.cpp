// The choice between one thread and the bands. Drawing in bands costs more processor time
// than one thread (the rounds, the wake-ups, the work each band repeats), so a paced frame
// takes the bands only when one thread would come close to missing the frame's slot.
#include "render/thread_choice.h"

#include "render/pool.h"

#include <algorithm>

namespace {

// One thread keeps up while its frame takes at most this share of the frame's time: the rest
// is for presenting the frame and for a loaded machine's delays.
constexpr double oneThreadShare = 0.5;
// The bands go back to one thread when all their threads together took at most this share
// (one thread needs no more than that): less than oneThreadShare, so that a frame near the
// limit does not switch back and forth.
constexpr double backShare = 0.35;
// Frames one thread must be measured too slow in a row before the bands are taken: one slow
// frame (the process kept off the core) is no reason.
constexpr int slowFramesToSwitch = 2;
// The bands do some work of their own besides one thread's, so after this many frames in
// bands one frame is tried on one thread again: a scene that has become cheaper then goes
// back to one thread. A trial that is too slow returns to the bands at once.
constexpr int trialAfterFrames = 300;

double period = 0; // seconds a paced frame may take; 0 unpaced
bool inBands = false;
int slowFrames = 0;    // one-thread frames in a row over their share
int framesInBands = 0; // since the last one-thread frame

} // namespace

void setFramePace(int framesPerSecond) {
    period = framesPerSecond > 0 ? 1.0 / framesPerSecond : 0;
    pool::setSpinning(period == 0);
    inBands = false, slowFrames = 0, framesInBands = 0;
}

bool drawInBands(long long pixels, int elements) {
    if (renderThreads != 0) return renderThreads > 1;
    if (frameThreads() <= 1) return false;
    // Unpaced: the pool's rounds cost some tens of microseconds, worth it for frames with more
    // to share than that.
    if (period == 0) return pixels >= (1 << 19) || elements >= 2048;
    return inBands;
}

void noteFrameTime(bool drawnInBands, double seconds) {
    if (period == 0 || renderThreads != 0) return;
    if (!drawnInBands) {
        slowFrames = seconds > oneThreadShare * period ? slowFrames + 1 : 0;
        inBands = slowFrames >= slowFramesToSwitch;
        framesInBands = 0;
        return;
    }
    // One thread would take no more than all the bands' threads together.
    if (seconds <= backShare * period) {
        inBands = false, slowFrames = 0;
    } else if (++framesInBands >= trialAfterFrames) {
        inBands = false, slowFrames = slowFramesToSwitch - 1;
    }
}
