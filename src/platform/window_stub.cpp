// Saver window, pointer, events and desktop message boxes. (Placeholder until the backends
// land: a fixed 640x480 screen, nothing shown.)
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/platform.h"

#include <cstdio>

namespace platform {

namespace internal {
void desktopMessageBox(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "message: %s: %s\n", caption.c_str(), oneLine(text).c_str());
}
void desktopBusyCursor(bool) {}
} // namespace internal

namespace {
int pointerX = 0, pointerY = 0;
}

void screenSize(int& width, int& height) { width = 640, height = 480; }
void setPointerPos(int x, int y) { pointerX = x, pointerY = y; }
void pointerPos(int& x, int& y) { x = pointerX, y = pointerY; }
void openSaverWindow(const std::string&, int, int, int, int) {}
void setSaverCaption(const std::string&) {}
void clientSize(int& width, int& height) { screenSize(width, height); }
void presentSurface(const Surface&) { internal::headlessClockMs += 20; }
void closeSaverWindow() {}
PumpResult pumpOneMessage() { return {}; }
bool frameLimitReached() { return false; }

} // namespace platform
