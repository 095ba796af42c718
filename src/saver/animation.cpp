// The animation and input loop: frame output, exit test, movie segments, automatic motion.
#include "saver/animation.h"

#include "platform/platform.h"
#include "records/display.h"
#include "saver/display_prep.h"
#include "saver/motion.h"

namespace {

// Loop state of one playScene call.
struct LoopState {
    int parkedX = 0, parkedY = 0;
    bool stopRequested = false;
    bool timeLimited = false;
    uint32_t sceneStartTime = 0;
    platform::PumpResult lastPump;
};

// The pointer has left its parked place; the headless frame limit counts as such a move.
void checkPointer(LoopState& loop) {
    int x, y;
    platform::pointerPos(x, y);
    if (x != loop.parkedX || y != loop.parkedY || platform::frameLimitReached())
        loop.stopRequested = true;
}

void pumpAndCheck(LoopState& loop) {
    loop.lastPump = platform::pumpOneMessage();
    checkPointer(loop);
}

void frameOutput(LoopState& loop) {
    presentFrame();
    pumpAndCheck(loop);
}

bool runEnds(const LoopState& loop) {
    // Unsigned difference: correct across the wrap of the 32-bit counter.
    const bool timeUp = loop.timeLimited &&
                        uint32_t(platform::tickCount() - loop.sceneStartTime) > sceneTimeLimitMs;
    return loop.stopRequested || loop.lastPump.keyPress || loop.lastPump.buttons != 0 || timeUp;
}

// Frames until the exit rules end the run; a movie tests them only between segments, after
// one more pass of the pump.
void playFrames(LoopState& loop) {
    FrameStepper stepper;
    beginFrames(stepper, saverSurface.offscreen.width, saverSurface.offscreen.height);
    std::string caption;
    for (;;) {
        if (beforeFrame(stepper, caption))
            setWindowCaption(platform::textFromCodePage1252(caption)); // a scene file's text
        frameOutput(loop);
        if (!afterFrame(stepper)) continue;
        if (stepper.movie) pumpAndCheck(loop);
        if (runEnds(loop)) return;
    }
}

} // namespace

bool playScene(bool timeLimited, double sceneStartTime) {
    LoopState loop;
    loop.timeLimited = timeLimited;
    loop.sceneStartTime = uint32_t(sceneStartTime);
    int screenW, screenH;
    platform::screenSize(screenW, screenH);
    platform::setPointerPos(screenW, screenH);
    platform::pointerPos(loop.parkedX, loop.parkedY);

    prepareDisplay();
    playFrames(loop);
    closeDisplay();
    return loop.stopRequested;
}
