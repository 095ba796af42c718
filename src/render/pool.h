// The drawing threads: a pool made once, that runs the independent jobs of a frame.
#pragma once

// Threads a frame is drawn with. 0 (the default) means the cores the process may run on, at
// most 8; 1 draws on the calling thread alone, exactly as without a pool. Written by the
// program start (a command-line option) before the first frame; tests change it between
// frames.
extern int renderThreads;

// The number of threads a frame is drawn with now: renderThreads, or the default for 0.
int frameThreads();

// The default for a process that may run on CORES cores: that many, at least 1, at most 8.
int defaultThreads(int cores);

namespace pool {
using JobFunction = void (*)(void* context, int index);
// Runs FUNCTION(CONTEXT, i) for every i in 0 .. COUNT - 1, each once, spread over the pool's
// threads and the calling one, and returns when all have finished. The pool is made on first
// use with frameThreads() - 1 threads and made again when that number changes. Only one thread
// may run jobs at a time, and a job may not run jobs itself.
void run(int count, JobFunction function, void* context);

// Wakes the pool's sleeping threads (making the pool first if needed) so that they are up
// and spinning when the frame's first round starts: a thread woken from sleep takes about
// 0.1 ms to come, and woken here that time passes beside the caller's work before the round.
// Does nothing with spinning off or for a frame drawn on one thread, which pay no wake-up.
void wake();

// A short pause for a job that waits on work another job of the same round is doing; with
// spinning off, the thread gives up its core instead.
void relax();

// Whether idle threads, and the caller waiting for a round to end, spin a little (about 0.1
// ms) before they sleep. On (the default) it saves the wake-up of a sleeping thread between
// the short rounds of an unpaced frame; off, a waiting thread costs no processor time, as a
// paced saver and a fuzzing worker pinned to one core want. Takes effect from the next wait;
// any thread may call it.
void setSpinning(bool spin);
} // namespace pool

// runJobs(count, [&](int i) { ... }): the same with any callable.
template <class Job> void runJobs(int count, Job&& job) {
    pool::run(
        count, [](void* context, int i) { (*static_cast<Job*>(context))(i); },
        const_cast<void*>(static_cast<const void*>(&job)));
}
