// What the browser build has no use for: the desktop backend and PNG files. The browser has
// no DISPLAY, so the platform layer always takes its headless backend and these are never
// reached; the page saves pictures through the canvas itself.
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/window_backends.h"

namespace platform {

bool writePng(const std::string&, const Surface&) {
    return false;
}

bool readPng(const std::string&, Surface&) {
    return false;
}

namespace internal {

void desktopMessageBox(const std::string&, const std::string&) {}
void desktopBusyCursor(bool) {}

extern const DialogBackend desktopDialogBackend = headlessDialogBackend;

} // namespace internal

namespace desktopBackend {

void screenSize(int& width, int& height) {
    headlessBackend::screenSize(width, height);
}
void setPointerPos(int, int) {}
void pointerPos(int& x, int& y) {
    x = y = 0;
}
void openSaverWindow(const std::string&, int, int, int, int) {}
void setSaverCaption(const std::string&) {}
void clientSize(int& width, int& height) {
    headlessBackend::clientSize(width, height);
}
void presentSurface(const Surface&) {}
void closeSaverWindow() {}
PumpResult pumpOneMessage() {
    return {};
}
void hideSaverWindow() {}

} // namespace desktopBackend

} // namespace platform
