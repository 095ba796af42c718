// The drawing threads run every job of a round exactly once, round after round, whatever
// the thread count, however late a thread comes to a round, and whether idle threads spin or
// sleep at once, and whether the threads were woken ahead of the round by a round without jobs.
#include "render/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(Pool, EveryJobOfEveryRoundRunsOnce) {
    const int saved = renderThreads;
    for (int threads : {2, 3, 8})
        for (bool spinning : {true, false}) {
            renderThreads = threads;
            pool::setSpinning(spinning);
            // Many short rounds in a row with changing counts, some shorter than the pool, so
            // that threads come late to rounds and the last round's index is still open.
            for (int round = 0; round < 3000; ++round) {
                const int count = 1 + (round * 7) % 23;
                if (round % 3 == 0) pool::wake();
                std::vector<std::atomic<int>> runs(size_t(count) + 1);
                runJobs(count,
                        [&](int i) { runs[size_t(i)].fetch_add(1, std::memory_order_relaxed); });
                for (int i = 0; i <= count; ++i)
                    ASSERT_EQ(runs[size_t(i)].load(), i < count ? 1 : 0)
                        << "threads " << threads << " spinning " << spinning << " round " << round
                        << " job " << i;
            }
        }
    pool::setSpinning(true);
    renderThreads = saved;
}

} // namespace

// The default count: every core the process may use, but never more than eight, and one
// where the count is unknown; a count that is asked for is obeyed up to 64.
TEST(Pool, TheDefaultUsesTheCoresUpToEight) {
    const struct {
        int cores, threads;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {9, 8}, {16, 8}, {64, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(defaultThreads(c.cores), c.threads) << c.cores << " cores";
    const int saved = renderThreads;
    renderThreads = 0;
    EXPECT_LE(frameThreads(), 8);
    renderThreads = 12;
    EXPECT_EQ(frameThreads(), 12);
    renderThreads = 100;
    EXPECT_EQ(frameThreads(), 64);
    renderThreads = saved;
}
