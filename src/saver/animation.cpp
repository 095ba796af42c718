// The animation and input loop: frame output, exit test, movie segments, automatic motion.
#include "saver/animation.h"

#include "platform/platform.h"
#include "records/display.h"
#include "records/keyframes.h"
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

void playMovie(LoopState& loop) {
    const int width = saverSurface.offscreen.width, height = saverSurface.offscreen.height;
    MovieState movie;
    movieBegin(movie, width, height);
    do {
        setWindowCaption(movieSegmentBegin(movie, width, height));
        for (int frame = 0; frame < movieSegmentFrames; ++frame) {
            movieFrameBegin();
            frameOutput(loop);
            movieFrameEnd(movie);
        }
        movieSegmentEnd(movie);
        pumpAndCheck(loop);
    } while (!runEnds(loop));
}

void playTumble(LoopState& loop) {
    TumbleState tumble;
    tumbleBegin(tumble);
    do {
        tumbleStep(tumble);
        frameOutput(loop);
    } while (!runEnds(loop));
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
    if (keyframes.optionLineCount >= 2)
        playMovie(loop);
    else
        playTumble(loop);
    closeDisplay();
    return loop.stopRequested;
}
