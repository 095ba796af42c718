// Paced frames are drawn on one thread until one thread is measured too slow for the frame's
// time, and go back to it once the bands' processor time shows that one thread would keep up.
#include "render/thread_choice.h"

#include "render/pool.h"

#include <gtest/gtest.h>

namespace {

constexpr long long pixels4k = 3840LL * 2160;

TEST(ThreadChoice, PacedFramesTakeTheBandsOnlyWhileOneThreadWouldMissItsShare) {
    const int saved = renderThreads;
    renderThreads = 0;
    if (frameThreads() <= 1) GTEST_SKIP() << "one core: every frame is drawn on one thread";
    setFramePace(30);
    const double period = 1.0 / 30;
    // Paced, even a large frame starts on one thread.
    EXPECT_FALSE(drawInBands(pixels4k, 32767));
    struct Step {
        bool inBands;
        double seconds;
        bool bandsAfter;
    } steps[] = {
        {false, 0.3 * period, false}, // well within its share
        {false, 0.6 * period, false}, // one slow frame is no reason
        {false, 0.3 * period, false}, // and the count starts again
        {false, 0.6 * period, false}, //
        {false, 0.6 * period, true},  // two in a row: the bands
        {true, 0.5 * period, true},   // one thread might still need too much
        {true, 0.3 * period, false},  // one thread keeps up again
    };
    for (const Step& s : steps) {
        noteFrameTime(s.inBands, s.seconds);
        EXPECT_EQ(drawInBands(pixels4k, 32767), s.bandsAfter)
            << "after a frame of " << s.seconds / period << " periods, in bands " << s.inBands;
    }
    // Back in the bands, then kept there by a bound that cannot tell: after a while one frame
    // tries one thread again, and a slow trial returns to the bands at once.
    noteFrameTime(false, 0.6 * period);
    noteFrameTime(false, 0.6 * period);
    int bandFrames = 0;
    while (drawInBands(pixels4k, 32767) && bandFrames < 10000) {
        noteFrameTime(true, 0.5 * period);
        ++bandFrames;
    }
    EXPECT_GT(bandFrames, 30) << "one thread tried again too soon";
    EXPECT_LT(bandFrames, 10000) << "one thread never tried again";
    noteFrameTime(false, 0.6 * period);
    EXPECT_TRUE(drawInBands(pixels4k, 32767)) << "a slow trial stays on one thread";
    // Unpaced, the size decides; a thread count given is obeyed whatever the pace.
    setFramePace(0);
    EXPECT_TRUE(drawInBands(pixels4k, 0));
    EXPECT_FALSE(drawInBands(640 * 480, 100));
    renderThreads = 1;
    EXPECT_FALSE(drawInBands(pixels4k, 32767));
    renderThreads = 4;
    setFramePace(30);
    EXPECT_TRUE(drawInBands(640 * 480, 100));
    setFramePace(0);
    renderThreads = saved;
}

} // namespace
