// The X side of the present benchmark.
#include "present_x11.h"

#include "raster/gdi.h"
#include "x11/x11_present.h"

#include <deque>

namespace {

::Display* connection = nullptr;

struct BenchWindow {
    Window window = 0;
    platform::internal::X11Present present;
    // Kept here as well as in the transfer's own state, because benchPresent clears present.direct
    // only after a first frame has gone through.
    bool direct = true;
};

std::deque<BenchWindow> windows; // stable addresses

} // namespace

bool openBenchDisplay(const char* name) {
    connection = XOpenDisplay(name);
    return connection != nullptr;
}

// Each transfer is closed while the connection it was opened on still exists, and only then is the
// connection closed. A second call finds no windows and a null connection, so it does nothing.
void closeBenchDisplay() {
    for (BenchWindow& w : windows)
        platform::internal::x11PresentClose(w.present);
    windows.clear();
    if (connection) XCloseDisplay(connection);
    connection = nullptr;
}

int benchWindow(int width, int height, bool direct) {
    BenchWindow& w = windows.emplace_back();
    w.direct = direct;
    w.window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, unsigned(width),
                                   unsigned(height), 0, 0, 0);
    XMapWindow(connection, w.window);
    XSync(connection, False);
    XWindowAttributes a{};
    XGetWindowAttributes(connection, w.window, &a);
    platform::internal::x11PresentOpen(w.present, connection, w.window, a.visual, a.depth,
                                       a.colormap);
    // The number is the index in the deque: the first window makes the size 1 and gets 0. Numbers
    // stay valid until closeBenchDisplay empties the deque.
    return int(windows.size()) - 1;
}

void benchRaise(int n) {
    XRaiseWindow(connection, windows[size_t(n)].window);
    XSync(connection, False);
}

void benchPresent(int n, Surface& frame) {
    BenchWindow& w = windows[size_t(n)];
    // Only the width is compared, so a copying window takes this branch when the frame's width
    // differs from the transfer's, and otherwise goes straight to the plain call below.
    if (!w.direct && w.present.width != frame.width) {
        // Images of the frame's size first, then the copy path from then on, with the frame
        // in memory of its own again.
        const SurfacePixels own = frame.pixels;
        platform::internal::x11PresentFrame(w.present, frame);
        w.present.direct = false;
        frame.pixels = own;
        // Waits for this first frame, so the next one starts on the copy path with none
        // outstanding.
        platform::internal::x11PresentFinish(w.present);
        return;
    }
    platform::internal::x11PresentFrame(w.present, frame);
}

void benchFinish(int n) {
    platform::internal::x11PresentFinish(windows[size_t(n)].present);
}

bool benchUsesSharedMemory(int n) {
    // Judged by the second image being present; presentFrame asks after its frames are sent.
    return windows[size_t(n)].present.images[1] != nullptr;
}
