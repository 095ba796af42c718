// The drawing threads run every job of a round exactly once, round after round, whatever
// the thread count, however late a thread comes to a round, and whether idle threads spin or
// sleep at once.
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
