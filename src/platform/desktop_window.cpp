// The desktop saver window (FLTK): a double-buffered window that shows one whole frame per
// presentation, and turns keyboard and mouse events into the saver's window messages.
#include "platform/window_backends.h"

#include "platform/desktop.h"
#include "platform/gdi.h"
#include "platform/messages.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform::desktopBackend {

namespace {

using internal::MessageKind;

// Copies one row of a 0x00RRGGBB surface into FLTK's RGB line buffer.
void convertRow(void* data, int x, int y, int width, uchar* out) {
    const Surface& surface = *static_cast<const Surface*>(data);
    const uint32_t* in = surface.pixels.data() + size_t(y) * surface.width + x;
    for (int i = 0; i < width; ++i) {
        const uint32_t p = in[i];
        out[0] = uchar(p >> 16), out[1] = uchar(p >> 8), out[2] = uchar(p);
        out += 3;
    }
}

int buttonsNow() {
    const int state = Fl::event_buttons();
    return (state & FL_BUTTON1 ? 1 : 0) | (state & FL_BUTTON3 ? 2 : 0) |
           (state & FL_BUTTON2 ? 4 : 0);
}

// The saver window. Frames are drawn into the back buffer and reach the screen in one copy,
// so a half-transferred frame is never seen.
class SaverWindow : public Fl_Double_Window {
  public:
    SaverWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {}
    const Surface* frame = nullptr; // the last surface presented; it outlives the window

    void draw() override {
        const int fw = frame ? std::min(frame->width, w()) : 0;
        const int fh = frame ? std::min(frame->height, h()) : 0;
        if (fw > 0 && fh > 0) fl_draw_image(convertRow, (void*)frame, 0, 0, fw, fh, 3);
        fl_color(FL_BLACK);
        if (fw < w()) fl_rectf(fw, 0, w() - fw, h());
        if (fh < h()) fl_rectf(0, fh, fw, h() - fh);
    }

    int handle(int event) override {
        switch (event) {
        case FL_FOCUS:
        case FL_UNFOCUS:
        case FL_ENTER:
        case FL_LEAVE:
            return 1;
        case FL_KEYDOWN:
        case FL_SHORTCUT:
            internal::postMessage(MessageKind::keyDown);
            if (Fl::event_length() > 0) internal::postMessage(MessageKind::character);
            return 1;
        case FL_KEYUP:
            internal::postMessage(MessageKind::keyUp);
            return 1;
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOVE:
        case FL_MOUSEWHEEL:
            internal::postMessage(MessageKind::mouse, buttonsNow());
            return 1;
        default:
            return Fl_Double_Window::handle(event);
        }
    }
};

// Written by the calls below; the window exists from openSaverWindow to closeSaverWindow.
struct DesktopScreen {
    SaverWindow* window = nullptr;
    bool hadWindow = false;
    int lastClientWidth = 0, lastClientHeight = 0;
};

DesktopScreen desktop;

// Frame-rate report on standard error with QZSAVER_FPS=1: the first frame's time since the
// program started, then the frames of every second.
struct FrameRate {
    bool enabled = internal::envInteger("QZSAVER_FPS", 0) != 0;
    std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point secondStart;
    bool firstShown = false;
    int frames = 0;
};

FrameRate frameRate; // constructed at program start, so programStart is the start time

void countFrame() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!frameRate.firstShown) {
        frameRate.firstShown = true;
        frameRate.secondStart = now;
        std::fprintf(stderr, "fps: first frame %.0f ms after start\n",
                     duration<double, std::milli>(now - frameRate.programStart).count());
        return;
    }
    ++frameRate.frames;
    const double elapsed = duration<double>(now - frameRate.secondStart).count();
    if (elapsed >= 1.0) {
        std::fprintf(stderr, "fps: %.1f\n", frameRate.frames / elapsed);
        frameRate.frames = 0;
        frameRate.secondStart = now;
    }
}

void ignoreClose(Fl_Widget*, void*) {}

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

void screenSize(int& width, int& height) {
    fl_open_display();
    int x, y;
    Fl::screen_xywh(x, y, width, height, 0);
}

void setPointerPos(int x, int y) {
    internal::warpPointer(x, y);
}

void pointerPos(int& x, int& y) {
    fl_open_display();
    Fl::get_mouse(x, y);
}

void openSaverWindow(const std::string& caption, int x, int y, int width, int height) {
    closeSaverWindow();
    internal::clearMessages(); // what arrives from now on, while it is shown, is for this one
    fl_open_display();
    const bool managed = internal::hasWindowManager();
    auto* window = new SaverWindow(x, y, width, height);
    window->end();
    window->resizable(window);
    window->callback(ignoreClose); // the saver ends by the pointer, a key or a button
    window->xclass("qzsaver");
    window->copy_label(internal::displayText(caption).c_str());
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
}

void setSaverCaption(const std::string& caption) {
    if (!desktop.window) return;
    const std::string text = internal::displayText(caption);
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

void presentSurface(const Surface& surface) {
    if (!desktop.window) return;
    desktop.window->frame = &surface;
    desktop.window->redraw();
    Fl::flush();
    if (frameRate.enabled) countFrame();
}

void closeSaverWindow() {
    if (!desktop.window) return;
    desktop.lastClientWidth = desktop.window->w();
    desktop.lastClientHeight = desktop.window->h();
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

} // namespace platform::desktopBackend

namespace platform::internal {

void hideSaverWindow() {
    if (desktopBackend::desktop.window) desktopBackend::desktop.window->hide();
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
    &desktopDialogBackend,
};

} // namespace platform::internal

void platform::useDesktopBackend() {
    internal::desktopTable = &internal::desktopBackendTable;
}
