// Screen, pointer and saver window: each call goes to the backend chosen for this run.
#include "platform/platform.h"

#include "platform/window_backends.h"

namespace platform {

void screenSize(int& width, int& height) {
    if (headless()) return headlessBackend::screenSize(width, height);
    desktopBackend::screenSize(width, height);
}

void setPointerPos(int x, int y) {
    if (headless()) return headlessBackend::setPointerPos(x, y);
    desktopBackend::setPointerPos(x, y);
}

void pointerPos(int& x, int& y) {
    if (headless()) return headlessBackend::pointerPos(x, y);
    desktopBackend::pointerPos(x, y);
}

void openSaverWindow(const std::string& caption, int x, int y, int width, int height) {
    if (headless()) return headlessBackend::openSaverWindow(caption, x, y, width, height);
    desktopBackend::openSaverWindow(caption, x, y, width, height);
}

void setSaverCaption(const std::string& caption) {
    if (headless()) return headlessBackend::setSaverCaption(caption);
    desktopBackend::setSaverCaption(caption);
}

void clientSize(int& width, int& height) {
    if (headless()) return headlessBackend::clientSize(width, height);
    desktopBackend::clientSize(width, height);
}

void presentSurface(const Surface& surface) {
    if (headless()) return headlessBackend::presentSurface(surface);
    desktopBackend::presentSurface(surface);
}

void closeSaverWindow() {
    if (headless()) return headlessBackend::closeSaverWindow();
    desktopBackend::closeSaverWindow();
}

PumpResult pumpOneMessage() {
    if (headless()) return headlessBackend::pumpOneMessage();
    return desktopBackend::pumpOneMessage();
}

bool frameLimitReached() {
    return headless() && headlessBackend::frameLimitReached();
}

} // namespace platform
