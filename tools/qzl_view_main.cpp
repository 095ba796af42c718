// qzl-view: the window of `qzl view`, a program of its own because it links the desktop
// toolkit, which qzl does not.
#include "tools/qzl.h"

#include "platform/progress.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // The loads run as in qzl: no progress window, no busy cursor; the viewer's window is
    // its own.
    setenv("QZSAVER_DISPLAY", "headless", 1);
    progressEcho = false;
    return runViewer(argc, argv);
}
