// Ending the program from a signal without leaving a system resource behind.
#include "platform/internal.h"

#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Lock-free atomics are safe in a signal handler. Each side writes, then reads the other's
// variable (sequentially consistent), so a request that meets the end of a hold is never lost.
std::atomic<int> holds{0};
std::atomic<bool> exitPending{false};

} // namespace

namespace platform {

void exitFromSignal() {
    exitPending.store(true);
    if (holds.load() == 0) _exit(0);
}

void endWithParent() {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Ended between the two calls: then no signal comes.
    if (getppid() != parent) raise(SIGTERM);
}

namespace internal {

SignalExitHold::SignalExitHold() {
    holds.fetch_add(1);
}

SignalExitHold::~SignalExitHold() {
    if (holds.fetch_sub(1) == 1 && exitPending.load()) _exit(0);
}

} // namespace internal

} // namespace platform
