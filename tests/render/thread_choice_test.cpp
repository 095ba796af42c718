// Paced frames are drawn on one thread until one thread is measured too slow for the frame's
// time, and go back to it once the bands show that one thread would keep up.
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
    const double period = 1.0 / 30, threads = frameThreads();
    // Paced, even a large frame starts on one thread.
    EXPECT_FALSE(drawInBands(pixels4k, 32767));
    struct Step {
        bool inBands;
        double seconds;
        bool bandsAfter;
    } steps[] = {
        {false, 0.3 * period, false},          // well within its share
        {false, 0.6 * period, false},          // one slow frame is no reason
        {false, 0.3 * period, false},          // and the count starts again
        {false, 0.6 * period, false},          //
        {false, 0.6 * period, true},           // two in a row: the bands
        {true, 0.5 * period / threads, true},  // one thread would still need too much
        {true, 0.3 * period / threads, false}, // one thread keeps up again
    };
    for (const Step& s : steps) {
        noteFrameTime(s.inBands, s.seconds);
        EXPECT_EQ(drawInBands(pixels4k, 32767), s.bandsAfter)
            << "after a frame of " << s.seconds / period << " periods, in bands " << s.inBands;
    }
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
