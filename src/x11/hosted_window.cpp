// The hosted screen: plain Xlib drawing into a window that a host owns (XScreenSaver's,
// xsecurelock's, a preview's, or the root window). No window of our own, no input selected,
// no pointer warp, grab or focus: the host owns the input and ends the saver.
#include "x11/desktop.h"
#include "raster/gdi.h"
#include "platform/internal.h"
#include "x11/x11_errors.h"
#include "x11/x11_present.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace platform::hostedBackend {

namespace {

// The host's window as last seen. Written by useHostedWindow and by the event handling.
struct HostedScreen {
    ::Display* display = nullptr;
    Window window = 0;
    std::string name;
    int width = 0, height = 0;
    bool viewable = true;  // mapped, and its ancestors too
    bool obscured = false; // VisibilityFullyObscured
    std::chrono::steady_clock::time_point lastMapCheck;
    internal::X11Present present;
};

HostedScreen hosted;

// After the window has been checked, an error about it means the host destroyed it before we
// saw the DestroyNotify: the saver's work is over.
int onXError(::Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == hosted.window)
        _exit(0);
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "qzsaver: X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

int onXConnectionLost(::Display*) {
    std::fprintf(stderr, "qzsaver: the connection to the X display was lost\n");
    _exit(1);
}

void handle(const XEvent& event) {
    if (internal::x11PresentOwnsEvent(hosted.present, event)) return;
    switch (event.type) {
    case ConfigureNotify:
        if (event.xconfigure.window != hosted.window) return;
        hosted.width = event.xconfigure.width, hosted.height = event.xconfigure.height;
        return;
    case DestroyNotify:
        if (event.xdestroywindow.window == hosted.window) _exit(0);
        return;
    case MapNotify:
        if (event.xmap.window == hosted.window) hosted.viewable = true;
        return;
    case UnmapNotify:
        if (event.xunmap.window == hosted.window) hosted.viewable = false;
        return;
    case VisibilityNotify:
        hosted.obscured = event.xvisibility.state == VisibilityFullyObscured;
        return;
    default:
        return;
    }
}

void handlePending() {
    while (XPending(hosted.display)) {
        XEvent event;
        XNextEvent(hosted.display, &event);
        handle(event);
    }
}

// The place, left to right and then top to bottom, of the RandR monitor that holds the
// centre of WINDOW (attributes A); 0 without RandR 1.5 or when no monitor holds it.
int monitorOf(::Display* d, Window window, const XWindowAttributes& a) {
    int major = 0, minor = 0, events = 0, errors = 0;
    if (!XRRQueryExtension(d, &events, &errors) || !XRRQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 5))
        return 0;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(d, window, a.root, a.width / 2, a.height / 2, &x, &y, &child);
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(d, a.root, True, &count);
    std::vector<std::pair<int, int>> places; // (x, y) of each monitor
    int holder = -1;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        places.emplace_back(m.x, m.y);
        if (holder < 0 && x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)
            holder = i;
    }
    int place = 0;
    for (int i = 0; holder >= 0 && i < count; ++i)
        place += places[size_t(i)] < places[size_t(holder)];
    if (info) XRRFreeMonitors(info);
    return place;
}

} // namespace

bool open(unsigned long window, const std::string& name, std::string& error) {
    hosted.name = name;
    hosted.display = XOpenDisplay(nullptr);
    if (!hosted.display) {
        const char* shown = std::getenv("DISPLAY");
        error = std::string("cannot open the X display \"") + (shown ? shown : "") + "\"";
        return false;
    }
    ::Display* d = hosted.display;
    hosted.window = window ? Window(window) : DefaultRootWindow(d);
    XWindowAttributes a{};
    internal::x11TrapErrors();
    const Status found = XGetWindowAttributes(d, hosted.window, &a);
    // Structure: size and destruction; visibility: fully covered. No input of any kind.
    if (found) XSelectInput(d, hosted.window, StructureNotifyMask | VisibilityChangeMask);
    const bool missing = internal::x11UntrapErrors(d) != 0 || !found;
    if (missing || a.c_class == InputOnly) {
        error = missing ? "the window " + name + " does not exist"
                        : "the window " + name + " is an InputOnly window: nothing can be drawn "
                                                 "into it";
        XCloseDisplay(d);
        hosted.display = nullptr;
        return false;
    }
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
    internal::hostedMonitorIndex = monitorOf(d, hosted.window, a);
    hosted.width = a.width, hosted.height = a.height;
    hosted.viewable = a.map_state == IsViewable;
    internal::x11PresentOpen(hosted.present, d, hosted.window, a.visual, a.depth, a.colormap);
    // The renderer's palette path for a palette visual.
    if (internal::x11PaletteVisual(a.depth)) setReportedColours(1 << a.depth);
    return true;
}

void screenSize(int& width, int& height) {
    width = hosted.width, height = hosted.height;
}

// The host owns the pointer: it is never moved, and it never seems to move either.
void setPointerPos(int, int) {}
void pointerPos(int& x, int& y) {
    x = 0, y = 0;
}

void openSaverWindow(const std::string&, int, int, int, int) {
    handlePending();
}

void setSaverCaption(const std::string&) {} // the host's window keeps its own name

void clientSize(int& width, int& height) {
    handlePending();
    width = hosted.width, height = hosted.height;
}

void presentSurface(Surface& surface) {
    internal::x11PresentFrame(hosted.present, surface);
    internal::reportFrameRate();
}

void closeSaverWindow() {
    internal::x11PresentFinish(hosted.present);
}

PumpResult pumpOneMessage() {
    handlePending();
    return {}; // no input is selected, so none ever arrives
}

void waitEvents(double seconds) {
    handlePending();
    pollfd fd{ConnectionNumber(hosted.display), POLLIN, 0};
    const int ms = seconds <= 0 ? 0 : int(seconds * 1000 + 0.5);
    poll(&fd, 1, ms); // a signal ends the wait early
    handlePending();
}

bool outputVisible() {
    using namespace std::chrono;
    handlePending();
    // A window that was mapped while an ancestor was not sends nothing when the ancestor is
    // mapped: ask again, at most once a second.
    if (!hosted.viewable && steady_clock::now() - hosted.lastMapCheck >= seconds(1)) {
        hosted.lastMapCheck = steady_clock::now();
        XWindowAttributes a{};
        if (XGetWindowAttributes(hosted.display, hosted.window, &a))
            hosted.viewable = a.map_state == IsViewable;
    }
    return hosted.viewable && !hosted.obscured && !internal::x11MonitorOff(hosted.display);
}

bool frameLimitReached() {
    return false;
}

void setBusyCursor(bool) {}

} // namespace platform::hostedBackend

namespace platform::internal {

// Messages, the progress window and the clock as the host's users need them: message boxes
// and dialogs as lines on standard error (nothing modal ever covers the host's screen), the
// real clock.
const Backend hostedBackendTable = {
    desktopBackend::tickCount,        headlessBackend::messageBox,
    hostedBackend::setBusyCursor,     hostedBackend::screenSize,
    hostedBackend::setPointerPos,     hostedBackend::pointerPos,
    hostedBackend::openSaverWindow,   hostedBackend::setSaverCaption,
    hostedBackend::clientSize,        hostedBackend::presentSurface,
    hostedBackend::closeSaverWindow,  hostedBackend::pumpOneMessage,
    hostedBackend::frameLimitReached, hostedBackend::waitEvents,
    hostedBackend::outputVisible,     &headlessDialogBackend,
    nullptr,                          nullptr,
    nullptr,                          nullptr,
};

} // namespace platform::internal
