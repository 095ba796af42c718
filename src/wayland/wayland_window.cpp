// The Wayland backend's table: the saver window is the surface on the first output, and every
// other output has a surface of its own showing the same frame fitted to it. Surfaces stay up
// from one scene to the next, so the desktop never shows between two scenes; they go when the
// program ends, before a message box and before an idle wait.
#include "platform/window_backends.h"

#include "platform/messages.h"
#include "raster/gdi.h"
#include "wayland/wayland.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace platform::waylandBackend {

namespace {

// Written by the calls below.
struct WindowState {
    bool open = false;
    int lastWidth = 0, lastHeight = 0; // the saver window's client size when it last closed
    bool hadWindow = false;
};

WindowState window;

Output* mainOutput() {
    return wl.outputs.empty() ? nullptr : wl.outputs.front().get();
}

uint32_t tickCount() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// An X message box where XWayland is there (our surfaces taken down first, or they would cover
// it), else a line on standard error.
void messageBox(const std::string& text, const std::string& caption) {
    const char* x = std::getenv("DISPLAY");
    if (internal::desktopTable && x && *x) {
        closeAllSurfaces();
        internal::desktopTable->messageBox(text, caption);
        return;
    }
    headlessBackend::messageBox(text, caption);
}

void setBusyCursor(bool) {} // no cursor is shown over the saver

void screenSize(int& width, int& height) {
    connect();
    width = height = 0;
    if (const Output* o = mainOutput()) deviceSize(*o, width, height);
}

// The pointer cannot be moved by a client: the parked place is only remembered.
void setPointerPos(int x, int y) {
    int width, height;
    screenSize(width, height);
    parkPointer(std::clamp(x, 0, std::max(width - 1, 0)),
                std::clamp(y, 0, std::max(height - 1, 0)));
}

void pointerPos(int& x, int& y) {
    parkedPointer(x, y);
}

void openSaverWindow(const std::string& caption, int, int, int, int) {
    connect();
    setTitles(platform::displayText(caption));
    wl.surfacesWanted = true;
    for (const auto& o : wl.outputs)
        openSurface(*o);
    awaitConfigured();
    internal::clearMessages(); // what arrives from now on is for this window
    window.open = window.hadWindow = true;
}

void setSaverCaption(const std::string& caption) {
    const std::string text = platform::displayText(caption);
    if (text != wl.caption) setTitles(text);
}

// The saver window's size is its output's, once it is configured.
void clientSize(int& width, int& height) {
    if (!window.open && window.hadWindow)
        width = window.lastWidth, height = window.lastHeight;
    else
        screenSize(width, height);
}

void presentSurface(Surface& surface) {
    if (Output* o = mainOutput()) presentOn(*o, surface);
    internal::reportFrameRate();
}

// Every output after the first, while the saver window is open.
int extraOutputCount() {
    return window.open && !wl.outputs.empty() ? int(wl.outputs.size()) - 1 : 0;
}

void extraOutputSize(int index, int& width, int& height) {
    width = height = 0;
    if (index >= 0 && index < extraOutputCount())
        deviceSize(*wl.outputs[size_t(index) + 1], width, height);
}

void presentExtraOutput(int index, Surface& surface) {
    if (index >= 0 && index < extraOutputCount())
        presentOn(*wl.outputs[size_t(index) + 1], surface);
}

// The surfaces stay up, showing the last frame, until the next scene's first one.
void closeSaverWindow() {
    if (!window.open) return;
    clientSize(window.lastWidth, window.lastHeight);
    window.open = false;
    internal::clearMessages();
}

PumpResult pumpOneMessage() {
    connect();
    releaseRetired();
    dispatch(0);
    return internal::takeMessage();
}

bool frameLimitReached() {
    return false;
}

void waitEvents(double seconds) {
    connect();
    dispatch(seconds <= 0 ? 0 : int(seconds * 1000 + 0.5));
}

// Some surface takes a frame now. While none does (every output off, every surface hidden)
// the saver waits in waitEvents until a frame callback comes.
bool outputVisible() {
    connect();
    dispatch(0);
    if (!wl.surfacesWanted) return true;
    for (const auto& o : wl.outputs)
        if (readyForFrame(*o)) return true;
    return false;
}

} // namespace

void closeAllSurfaces() {
    wl.surfacesWanted = false;
    for (const auto& o : wl.outputs)
        closeSurface(*o);
    if (wl.display) wl_display_flush(wl.display);
}

} // namespace platform::waylandBackend

namespace platform::internal {

const Backend waylandBackendTable = {
    waylandBackend::tickCount,
    waylandBackend::messageBox,
    waylandBackend::setBusyCursor,
    waylandBackend::screenSize,
    waylandBackend::setPointerPos,
    waylandBackend::pointerPos,
    waylandBackend::openSaverWindow,
    waylandBackend::setSaverCaption,
    waylandBackend::clientSize,
    waylandBackend::presentSurface,
    waylandBackend::closeSaverWindow,
    waylandBackend::pumpOneMessage,
    waylandBackend::frameLimitReached,
    waylandBackend::waitEvents,
    waylandBackend::outputVisible,
    &headlessDialogBackend, // no progress window: lines on standard error
    waylandBackend::extraOutputCount,
    waylandBackend::extraOutputSize,
    waylandBackend::presentExtraOutput,
    waylandBackend::waitUntilIdle,
};

} // namespace platform::internal

void platform::useWaylandBackend() {
    internal::waylandTable = &internal::waylandBackendTable;
}
