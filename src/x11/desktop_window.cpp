// The desktop saver window (FLTK): a window that receives one whole frame per presentation
// through the X image transfer (MIT-SHM where offered), and turns keyboard and mouse events
// into the saver's window messages. FLTK keeps the window, its events and the dialogs.
#include "platform/window_backends.h"

#include "x11/desktop.h"
#include "raster/gdi.h"
#include "platform/messages.h"
#include "x11/x11_present.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform::desktopBackend {

namespace {

using internal::MessageKind;

int buttonsNow() {
    const int state = Fl::event_buttons();
    return (state & FL_BUTTON1 ? 1 : 0) | (state & FL_BUTTON3 ? 2 : 0) |
           (state & FL_BUTTON2 ? 4 : 0);
}

void showFrameAgain();
void notePointer(int x, int y);

// The saver window. Each frame reaches it in one image transfer, so a half-drawn frame is
// never seen; FLTK draws nothing into it itself.
class SaverWindow : public Fl_Window {
  public:
    SaverWindow(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    bool shownFrame = false; // a frame has been presented

    // An expose: the last frame sent, never the surface, which may hold the next one half
    // drawn.
    void draw() override {
        if (shownFrame) return showFrameAgain();
        fl_color(FL_BLACK); // until the first frame arrives
        fl_rectf(0, 0, w(), h());
    }

    int handle(int event) override {
        return internal::handleSaverInput(event) ? 1 : Fl_Window::handle(event);
    }
};

// Written by the calls below; the window exists from openSaverWindow to closeSaverWindow.
struct DesktopScreen {
    SaverWindow* window = nullptr;
    bool hadWindow = false;
    int lastClientWidth = 0, lastClientHeight = 0;
    internal::X11Present present; // the window's image transfer, while it is shown
    bool mapped = true, obscured = false;
};

DesktopScreen desktop;

// The pointer as last asked of the server or seen in an event over the window. Asking is a
// round trip, which waits until the server has copied the frame just sent: an unpaced loop
// that asked every frame could not draw the next frame meanwhile. So an answer stands for
// 10 ms (a paced loop still asks every frame); a warp makes the next call ask.
struct PointerSeen {
    bool known = false;
    int x = 0, y = 0;
    std::chrono::steady_clock::time_point asked;
};

PointerSeen pointerSeen;

void notePointer(int x, int y) {
    pointerSeen.x = x, pointerSeen.y = y;
}

void showFrameAgain() {
    internal::x11PresentRepeat(desktop.present);
    internal::x11PresentBorders(desktop.present, desktop.window->w(), desktop.window->h());
}

// Sees the saver window's map and visibility changes before FLTK handles them. Another
// client that destroys it ends the saver, as a host that destroys its window does.
int watchVisibility(void* event, void*) {
    const XEvent& x = *static_cast<const XEvent*>(event);
    if (x.type == DestroyNotify && internal::isSaverWindow(x.xdestroywindow.window))
        platform::exitFromSignal();
    if (!desktop.window || !desktop.window->shown() || x.xany.window != fl_xid(desktop.window))
        return 0;
    if (x.type == VisibilityNotify)
        desktop.obscured = x.xvisibility.state == VisibilityFullyObscured;
    if (x.type == MapNotify) desktop.mapped = true;
    if (x.type == UnmapNotify) desktop.mapped = false;
    return 0;
}

// The window's transfer, and its visibility events on top of those FLTK asked for.
void startPresenting(SaverWindow* window) {
    static bool watching = false;
    if (!watching) Fl::add_system_handler(watchVisibility, nullptr), watching = true;
    const Window xid = fl_xid(window);
    XWindowAttributes a{};
    XGetWindowAttributes(fl_display, xid, &a);
    XSelectInput(fl_display, xid, a.your_event_mask | VisibilityChangeMask);
    desktop.mapped = true, desktop.obscured = false;
    internal::x11PresentOpen(desktop.present, fl_display, xid, a.visual, a.depth, a.colormap);
}

// An X error about one of the saver's windows: another client destroyed it before its
// DestroyNotify arrived. Everything else goes to the handler installed before (FLTK's).
XErrorHandler earlierErrorHandler = nullptr;
int onXError(::Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        internal::isSaverWindow(error->resourceid))
        platform::exitFromSignal();
    return earlierErrorHandler ? earlierErrorHandler(display, error) : 0;
}

void watchErrors() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    earlierErrorHandler = XSetErrorHandler(onXError);
}

// Waits until the window manager has applied the maximised state (the size changes and then
// holds still), at most about a second.
void awaitMaximised(SaverWindow* window, int restoredWidth, int restoredHeight) {
    int lastW = window->w(), lastH = window->h(), stable = 0;
    for (int i = 0; i < 50 && stable < 3; ++i) {
        Fl::wait(0.02);
        const bool moved = window->w() != restoredWidth || window->h() != restoredHeight;
        stable = moved && window->w() == lastW && window->h() == lastH ? stable + 1 : 0;
        lastW = window->w(), lastH = window->h();
    }
}

} // namespace

} // namespace platform::desktopBackend

void platform::internal::requestClose(Fl_Widget*, void*) {
    if (Fl::event() == FL_CLOSE) postMessage(MessageKind::close);
}

bool platform::internal::isSaverWindow(unsigned long xid) {
    auto* window = desktopBackend::desktop.window;
    return xid != 0 && ((window && window->shown() && fl_xid(window) == xid) ||
                        desktopBackend::isExtraOutputWindow(xid));
}

bool platform::internal::handleSaverInput(int event) {
    switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_ENTER:
    case FL_LEAVE:
        return true;
    case FL_KEYDOWN:
    case FL_SHORTCUT:
        postMessage(MessageKind::keyDown);
        if (Fl::event_length() > 0) postMessage(MessageKind::character);
        return true;
    case FL_KEYUP:
        postMessage(MessageKind::keyUp);
        return true;
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOVE:
    case FL_MOUSEWHEEL:
        desktopBackend::notePointer(Fl::event_x_root(), Fl::event_y_root());
        postMessage(MessageKind::mouse, desktopBackend::buttonsNow());
        return true;
    default:
        return false;
    }
}

namespace platform::desktopBackend {

void screenSize(int& width, int& height) {
    fl_open_display();
    int x, y;
    Fl::screen_xywh(x, y, width, height, 0);
}

void setPointerPos(int x, int y) {
    internal::warpPointer(x, y);
    pointerSeen.known = false;
}

void pointerPos(int& x, int& y) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!pointerSeen.known || now - pointerSeen.asked >= milliseconds(10)) {
        fl_open_display();
        Fl::get_mouse(pointerSeen.x, pointerSeen.y);
        pointerSeen.known = true, pointerSeen.asked = now;
    }
    x = pointerSeen.x, y = pointerSeen.y;
}

void openSaverWindow(const std::string& caption, int x, int y, int width, int height) {
    closeSaverWindow();
    internal::clearMessages(); // what arrives from now on, while it is shown, is for this one
    fl_open_display();
    watchErrors();
    const bool managed = internal::hasWindowManager();
    auto* window = new SaverWindow(x, y, width, height);
    window->end();
    window->resizable(window);
    window->callback(internal::requestClose);
    window->xclass("qzsaver");
    window->copy_label(platform::displayText(caption).c_str());
    if (!managed) {
        // Nobody will maximise it: cover the screen ourselves.
        int sw, sh;
        screenSize(sw, sh);
        window->resize(0, 0, sw, sh);
    }
    window->show();
    window->wait_for_expose();
    if (managed) {
        internal::requestTopmostMaximised(window);
        awaitMaximised(window, width, height);
    } else {
        internal::raiseAndFocus(window);
    }
    desktop.window = window;
    desktop.hadWindow = true;
    startPresenting(window);
    followSaverWindow(window);
}

void setSaverCaption(const std::string& caption) {
    if (!desktop.window) return;
    const std::string text = platform::displayText(caption);
    const char* shown = desktop.window->label();
    if (!shown || text != shown) desktop.window->copy_label(text.c_str());
}

void clientSize(int& width, int& height) {
    if (desktop.window) {
        width = desktop.window->w(), height = desktop.window->h();
    } else if (desktop.hadWindow) {
        width = desktop.lastClientWidth, height = desktop.lastClientHeight;
    } else {
        screenSize(width, height);
    }
}

void presentSurface(Surface& surface) {
    if (!desktop.window) return;
    desktop.window->shownFrame = true;
    internal::x11PresentFrame(desktop.present, surface);
    internal::x11PresentBorders(desktop.present, desktop.window->w(), desktop.window->h());
    internal::reportFrameRate();
}

void closeSaverWindow() {
    if (!desktop.window) return;
    followSaverWindow(nullptr);
    desktop.lastClientWidth = desktop.window->w();
    desktop.lastClientHeight = desktop.window->h();
    internal::x11PresentClose(desktop.present);
    desktop.window->hide();
    delete desktop.window;
    desktop.window = nullptr;
    Fl::flush();
    internal::clearMessages();
}

PumpResult pumpOneMessage() {
    Fl::check();
    return internal::takeMessage();
}

uint32_t tickCount() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

bool frameLimitReached() {
    return false;
}

void waitEvents(double seconds) {
    Fl::wait(seconds);
}

bool outputVisible() {
    return desktop.mapped && !desktop.obscured && !internal::x11MonitorOff(fl_display);
}

} // namespace platform::desktopBackend

namespace platform::internal {

void hideSaverWindow() {
    if (desktopBackend::desktop.window) desktopBackend::desktop.window->hide();
    desktopBackend::hideExtraOutputs();
}

const Backend desktopBackendTable = {
    desktopBackend::tickCount,
    desktopMessageBox,
    desktopBusyCursor,
    desktopBackend::screenSize,
    desktopBackend::setPointerPos,
    desktopBackend::pointerPos,
    desktopBackend::openSaverWindow,
    desktopBackend::setSaverCaption,
    desktopBackend::clientSize,
    desktopBackend::presentSurface,
    desktopBackend::closeSaverWindow,
    desktopBackend::pumpOneMessage,
    desktopBackend::frameLimitReached,
    desktopBackend::waitEvents,
    desktopBackend::outputVisible,
    &desktopDialogBackend,
    desktopBackend::extraOutputCount,
    desktopBackend::extraOutputSize,
    desktopBackend::presentExtraOutput,
    nullptr, // the X display tells nothing of idle time here
};

} // namespace platform::internal

void platform::useDesktopBackend() {
    internal::desktopTable = &internal::desktopBackendTable;
    internal::hostedTable = &internal::hostedBackendTable;
    internal::openHostedWindow = hostedBackend::open;
}
