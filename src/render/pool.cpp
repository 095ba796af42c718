// The drawing threads. A frame hands the pool several short rounds of jobs, a fraction of a
// millisecond each, so idle threads first spin a little before they sleep (unless spinning is
// off): waking a sleeping thread costs about as much as a round. A round ends when its jobs
// are done, not when every thread has looked in: a thread the system wakes late (a loaded
// machine may keep it off a core for milliseconds) finds the jobs taken and holds nobody up.
#include "render/pool.h"

#include "raster/gdi.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QZ_PAUSE() _mm_pause()
#else
#define QZ_PAUSE() std::this_thread::yield()
#endif

int renderThreads = 0;

int defaultThreads(int cores) {
    return std::clamp(cores, 1, 8);
}

int frameThreads() {
    if (renderThreads > 0) return std::min(renderThreads, 64);
    // Asked once: the cores the process may run on when it draws its first frame.
    static const int cores = [] {
#ifdef __EMSCRIPTEN__
        return 1; // a WebAssembly module without threads
#else
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
#endif
    }();
    return defaultThreads(cores);
}

namespace pool {

namespace {

constexpr int spinRounds = 4000; // about 0.1 ms of pauses before a thread sleeps

// spinRounds, or 0 with spinning off.
std::atomic<int> spinLimit{spinRounds};

struct Pool {
    std::vector<std::thread> threads;
    // A round: the job and its count, `next` the round's number (high 32 bits) and the next
    // index to hand out (low 32 bits), `finished` the jobs done. `round` is the number of the
    // last round started; the threads wait for it to change. A job is taken by raising `next`
    // only while it still holds the round's number, so a thread that comes late for a round
    // takes nothing from the next one by mistake.
    std::atomic<JobFunction> function{nullptr};
    std::atomic<void*> context{nullptr};
    std::atomic<int> count{0};
    std::atomic<uint64_t> next{0};
    std::atomic<int> finished{0};
    std::atomic<uint32_t> round{0};
    std::atomic<bool> stopping{false};
};

// Runs jobs of round R while any is left to take.
void takeJobs(Pool& p, uint32_t r) {
    uint64_t seen = p.next.load(std::memory_order_acquire);
    for (;;) {
        // A count of the next round read here means that round has closed this one (run), so
        // the exchange below fails.
        const int count = p.count.load(std::memory_order_acquire);
        if (uint32_t(seen >> 32) != r || int(uint32_t(seen)) >= count) return;
        if (!p.next.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            continue;
        // The round cannot end before this job is done, so its function is still the one set.
        p.function.load(std::memory_order_relaxed)(p.context.load(std::memory_order_relaxed),
                                                   int(uint32_t(seen)));
        if (p.finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
            p.finished.notify_one();
        seen = p.next.load(std::memory_order_acquire);
    }
}

void work(Pool* p) {
    prepareDrawingThread();
    uint32_t seen = 0;
    for (;;) {
        uint32_t now = p->round.load(std::memory_order_acquire);
        const int spins = spinLimit.load(std::memory_order_relaxed);
        for (int spin = 0; now == seen && spin < spins; ++spin) {
            QZ_PAUSE();
            now = p->round.load(std::memory_order_acquire);
        }
        if (now == seen) {
            p->round.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = now;
        if (p->stopping.load(std::memory_order_acquire)) return;
        takeJobs(*p, now);
    }
}

// The pool and its size. Used only from the thread that draws frames.
struct PoolHolder {
    std::unique_ptr<Pool> pool;
    ~PoolHolder() { stop(); }
    void stop() {
        if (!pool) return;
        pool->stopping.store(true, std::memory_order_release);
        pool->round.fetch_add(1, std::memory_order_release);
        pool->round.notify_all();
        for (std::thread& t : pool->threads)
            t.join();
        pool.reset();
    }
    Pool& get(int threads) {
        if (pool && int(pool->threads.size()) == threads) return *pool;
        stop();
        pool = std::make_unique<Pool>();
        for (int i = 0; i < threads; ++i)
            pool->threads.emplace_back(work, pool.get());
        return *pool;
    }
};

PoolHolder holder;

// Opens round R (the pool's next) with COUNT jobs of FUNCTION on CONTEXT and wakes the threads.
void openRound(Pool& p, uint32_t r, int count, JobFunction function, void* context) {
    // First close the last round to a thread that still holds its number but has not taken
    // a job yet: past this store its exchange fails, whatever count it reads after.
    p.next.store(uint64_t(r) << 32 | UINT32_MAX, std::memory_order_relaxed);
    p.function.store(function, std::memory_order_relaxed);
    p.context.store(context, std::memory_order_relaxed);
    p.finished.store(0, std::memory_order_relaxed);
    p.count.store(count, std::memory_order_release);
    p.next.store(uint64_t(r) << 32, std::memory_order_release);
    p.round.store(r, std::memory_order_release);
    p.round.notify_all();
}

} // namespace

void relax() {
    if (spinLimit.load(std::memory_order_relaxed) > 0)
        QZ_PAUSE();
    else
        std::this_thread::yield();
}

void setSpinning(bool spin) {
    spinLimit.store(spin ? spinRounds : 0, std::memory_order_relaxed);
}

void wake() {
    const int threads = frameThreads();
    if (threads <= 1 || spinLimit.load(std::memory_order_relaxed) == 0) return;
    // A round without jobs: the threads find nothing to take and spin for the next one.
    Pool& p = holder.get(threads - 1);
    openRound(p, p.round.load(std::memory_order_relaxed) + 1, 0, nullptr, nullptr);
}

void run(int count, JobFunction function, void* context) {
    if (count <= 0) return;
    const int helpers = std::min(frameThreads(), count) - 1;
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i)
            function(context, i);
        return;
    }
    Pool& p = holder.get(frameThreads() - 1);
    const uint32_t r = p.round.load(std::memory_order_relaxed) + 1;
    openRound(p, r, count, function, context);
    takeJobs(p, r);
    int done = p.finished.load(std::memory_order_acquire);
    const int spins = spinLimit.load(std::memory_order_relaxed);
    for (int spin = 0; done != count && spin < spins; ++spin) {
        QZ_PAUSE();
        done = p.finished.load(std::memory_order_acquire);
    }
    while (done != count) {
        p.finished.wait(done, std::memory_order_acquire);
        done = p.finished.load(std::memory_order_acquire);
    }
}

} // namespace pool
