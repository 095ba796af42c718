// The signals a host sends its saver.
#include "saver/signals.h"

#include "platform/platform.h"

#include <csignal>
#include <unistd.h>

namespace {

// Turns a host's signals into flags that the animation loop polls; the ending signals leave the
// program from the handler itself. The handlers only set a flag, and the take functions clear it
// when they report it.
volatile sig_atomic_t nextSceneRequested = 0;
volatile sig_atomic_t continued = 0;

void onEnd(int) {
    platform::exitFromSignal();
}
void onNextScene(int) {
    nextSceneRequested = 1;
}
void onContinue(int) {
    continued = 1;
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a wait ends when a signal arrives
    sigaction(signal, &action, nullptr);
}

} // namespace

void installSaverSignals() {
    install(SIGTERM, onEnd);
    install(SIGINT, onEnd);
    install(SIGHUP, onEnd);
    install(SIGUSR1, onNextScene);
    install(SIGCONT, onContinue);
}

bool takeNextSceneRequest() {
    if (!nextSceneRequested) return false;
    // Several signals arriving before this point count as a single request.
    nextSceneRequested = 0;
    return true;
}

bool takeContinued() {
    if (!continued) return false;
    continued = 0;
    return true;
}
