// Screen, pointer and saver window: each call goes to the backend chosen for this run.
#include "platform/platform.h"

#include "platform/window_backends.h"

namespace platform {

namespace {
// Hosted mode with a display: the hosted backend serves the window calls.
bool hostedServes() {
    return hosted() && !headless();
}
} // namespace

void screenSize(int& width, int& height) {
    if (headless()) return headlessBackend::screenSize(width, height);
    if (hostedServes()) return hostedBackend::screenSize(width, height);
    desktopBackend::screenSize(width, height);
}

void setPointerPos(int x, int y) {
    if (headless()) return headlessBackend::setPointerPos(x, y);
    if (hostedServes()) return hostedBackend::setPointerPos(x, y);
    desktopBackend::setPointerPos(x, y);
}

void pointerPos(int& x, int& y) {
    if (headless()) return headlessBackend::pointerPos(x, y);
    if (hostedServes()) return hostedBackend::pointerPos(x, y);
    desktopBackend::pointerPos(x, y);
}

void openSaverWindow(const std::string& caption, int x, int y, int width, int height) {
    if (headless()) return headlessBackend::openSaverWindow(caption, x, y, width, height);
    if (hostedServes()) return hostedBackend::openSaverWindow(caption, x, y, width, height);
    desktopBackend::openSaverWindow(caption, x, y, width, height);
}

void setSaverCaption(const std::string& caption) {
    if (headless()) return headlessBackend::setSaverCaption(caption);
    if (hostedServes()) return hostedBackend::setSaverCaption(caption);
    desktopBackend::setSaverCaption(caption);
}

void clientSize(int& width, int& height) {
    if (headless()) return headlessBackend::clientSize(width, height);
    if (hostedServes()) return hostedBackend::clientSize(width, height);
    desktopBackend::clientSize(width, height);
}

void presentSurface(const Surface& surface) {
    if (headless()) return headlessBackend::presentSurface(surface);
    if (hostedServes()) return hostedBackend::presentSurface(surface);
    desktopBackend::presentSurface(surface);
}

void closeSaverWindow() {
    if (headless()) return headlessBackend::closeSaverWindow();
    if (hostedServes()) return hostedBackend::closeSaverWindow();
    desktopBackend::closeSaverWindow();
}

PumpResult pumpOneMessage() {
    if (headless()) return headlessBackend::pumpOneMessage();
    if (hostedServes()) return hostedBackend::pumpOneMessage();
    return desktopBackend::pumpOneMessage();
}

void waitEvents(double seconds) {
    if (headless()) return;
    if (hostedServes()) return hostedBackend::waitEvents(seconds);
    desktopBackend::waitEvents(seconds);
}

bool outputVisible() {
    if (headless()) return true;
    if (hostedServes()) return hostedBackend::outputVisible();
    return desktopBackend::outputVisible();
}

bool frameLimitReached() {
    return headless() && headlessBackend::frameLimitReached();
}

} // namespace platform
