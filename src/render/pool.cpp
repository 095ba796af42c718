// The drawing threads. A frame hands the pool several short rounds of jobs, a fraction of a
// millisecond each, so idle threads first spin a little before they sleep: waking a sleeping
// thread costs about as much as a round.
#include "render/pool.h"

#include "platform/gdi.h"

#include <algorithm>
#include <atomic>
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
    return std::clamp(cores, 1, 8);
}

namespace pool {

namespace {

constexpr int spinRounds = 4000; // about 0.1 ms of pauses before a thread sleeps

struct Pool {
    std::vector<std::thread> threads;
    // A round: the job, and the next index to hand out. `round` counts rounds; the threads
    // wait for it to change. `busy` counts the threads not yet done with the current round.
    JobFunction function = nullptr;
    void* context = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<unsigned> round{0};
    std::atomic<int> busy{0};
    std::atomic<bool> stopping{false};
};

void takeJobs(Pool& p) {
    for (int i; (i = p.next.fetch_add(1, std::memory_order_relaxed)) < p.count;)
        p.function(p.context, i);
}

void work(Pool* p) {
    prepareDrawingThread();
    unsigned seen = 0;
    for (;;) {
        unsigned now = p->round.load(std::memory_order_acquire);
        for (int spin = 0; now == seen && spin < spinRounds; ++spin) {
            QZ_PAUSE();
            now = p->round.load(std::memory_order_acquire);
        }
        if (now == seen) {
            p->round.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = now;
        if (p->stopping.load(std::memory_order_acquire)) return;
        takeJobs(*p);
        if (p->busy.fetch_sub(1, std::memory_order_acq_rel) == 1) p->busy.notify_one();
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

} // namespace

void run(int count, JobFunction function, void* context) {
    if (count <= 0) return;
    const int helpers = std::min(frameThreads(), count) - 1;
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i)
            function(context, i);
        return;
    }
    Pool& p = holder.get(frameThreads() - 1);
    p.function = function;
    p.context = context;
    p.count = count;
    p.next.store(0, std::memory_order_relaxed);
    p.busy.store(int(p.threads.size()), std::memory_order_relaxed);
    p.round.fetch_add(1, std::memory_order_release);
    p.round.notify_all();
    takeJobs(p);
    int left = p.busy.load(std::memory_order_acquire);
    for (int spin = 0; left != 0 && spin < spinRounds; ++spin) {
        QZ_PAUSE();
        left = p.busy.load(std::memory_order_acquire);
    }
    while (left != 0) {
        p.busy.wait(left, std::memory_order_acquire);
        left = p.busy.load(std::memory_order_acquire);
    }
}

} // namespace pool
