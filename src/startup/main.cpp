// The qzsaver program entry.
#include "platform/platform.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    platform::useDesktopBackend();
#if QZ_WAYLAND
    platform::useWaylandBackend();
#endif
    // Backend calls precede runProgram, whose result becomes the process's exit status.
    return runProgram(argc, argv);
}
