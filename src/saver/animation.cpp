// The animation and input loop: frame output, exit test, movie segments, automatic motion.
#include "saver/animation.h"

#include "platform/platform.h"
#include "records/display.h"
#include "saver/display_prep.h"
#include "saver/motion.h"
#include "saver/signals.h"

namespace {

// Loop state of one playScene call.
struct LoopState {
    int parkedX = 0, parkedY = 0;
    bool stopRequested = false;
    bool timeLimited = false;
    uint32_t sceneStartTime = 0;
    platform::PumpResult lastPump;
    // Hosted: the host owns the input, so neither the pointer nor keys nor buttons end a run.
    bool hosted = false;
    bool resized = false;   // the host resized its window: the display is prepared again
    bool nextScene = false; // SIGUSR1, in every mode
    uint32_t lastFrameTime = 0;
};

// The pointer has left its parked place; the headless frame limit counts as such a move.
void checkPointer(LoopState& loop) {
    if (platform::frameLimitReached()) loop.stopRequested = true;
    if (loop.hosted) return;
    int x, y;
    platform::pointerPos(x, y);
    if (x != loop.parkedX || y != loop.parkedY) loop.stopRequested = true;
}

void pumpAndCheck(LoopState& loop) {
    loop.lastPump = platform::pumpOneMessage();
    // Closing the window ends the saver as a move of the pointer does.
    if (loop.lastPump.closed) loop.stopRequested = true;
    if (loop.hosted) loop.lastPump = {};
    checkPointer(loop);
}

// Time spent stopped (SIGSTOP until SIGCONT) does not count against the scene's limit: the
// start moves on by the gap since the frame before the stop.
void discountStoppedTime(LoopState& loop) {
    const uint32_t now = platform::tickCount();
    if (takeContinued()) loop.sceneStartTime += now - loop.lastFrameTime;
    loop.lastFrameTime = now;
}

void frameOutput(LoopState& loop) {
    presentFrame();
    pumpAndCheck(loop);
    discountStoppedTime(loop);
    loop.nextScene = loop.nextScene || takeNextSceneRequest();
    if (loop.hosted) loop.resized = loop.resized || displaySizeChanged();
}

// The run stops at once, inside a movie segment too: a new window size (hosted) or the next
// scene (SIGUSR1).
bool interrupted(const LoopState& loop) {
    return loop.resized || loop.nextScene;
}

bool runEnds(const LoopState& loop) {
    // Unsigned difference: correct across the wrap of the 32-bit counter.
    const bool timeUp = loop.timeLimited &&
                        uint32_t(platform::tickCount() - loop.sceneStartTime) > sceneTimeLimitMs;
    return loop.stopRequested || loop.lastPump.keyPress || loop.lastPump.buttons != 0 || timeUp ||
           interrupted(loop);
}

// Frames until the exit rules end the run; a movie tests them only between segments, after
// one more pass of the pump. A new window size (hosted) or SIGUSR1 ends the run at once.
void playFrames(LoopState& loop) {
    FrameStepper stepper;
    beginFrames(stepper, saverSurface.offscreen.width, saverSurface.offscreen.height);
    std::string caption;
    for (;;) {
        if (beforeFrame(stepper, caption))
            setWindowCaption(platform::textFromCodePage1252(caption)); // a scene file's text
        frameOutput(loop);
        if (interrupted(loop)) return;
        if (!afterFrame(stepper)) continue;
        if (stepper.movie) pumpAndCheck(loop);
        if (runEnds(loop)) return;
    }
}

} // namespace

bool playScene(bool timeLimited, uint32_t sceneStartTime) {
    LoopState loop;
    loop.timeLimited = timeLimited;
    loop.sceneStartTime = sceneStartTime;
    loop.hosted = platform::hosted();
    loop.lastFrameTime = platform::tickCount();
    if (!loop.hosted) {
        int screenW, screenH;
        platform::screenSize(screenW, screenH);
        platform::setPointerPos(screenW, screenH);
        platform::pointerPos(loop.parkedX, loop.parkedY);
    }

    prepareDisplay();
    for (;;) {
        playFrames(loop);
        if (!loop.resized) break;
        loop.resized = false;
        if (runEnds(loop)) break;
        resizeDisplay(); // and the motion starts again, as in a new window
    }
    closeDisplay();
    return loop.stopRequested;
}
