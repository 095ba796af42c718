// The calls that differ between backends, each routed through the table of this run.
#include "platform/platform.h"

#include "platform/window_backends.h"

namespace platform {

using internal::backend;

// Forwards each call to the entry of the same name in the table that backend() returns, asked for
// anew each time, so no state is kept here. The entries for extra outputs and for waitUntilIdle
// may be null and get a fallback here; the others are called unchecked, so a table has to fill
// them.
uint32_t tickCount() {
    return backend().tickCount();
}

void messageBox(const std::string& text, const std::string& caption) {
    backend().messageBox(text, caption);
}

void setBusyCursor(bool busy) {
    backend().setBusyCursor(busy);
}

void screenSize(int& width, int& height) {
    backend().screenSize(width, height);
}

void setPointerPos(int x, int y) {
    backend().setPointerPos(x, y);
}

void pointerPos(int& x, int& y) {
    backend().pointerPos(x, y);
}

void openSaverWindow(const std::string& caption, int x, int y, int width, int height) {
    backend().openSaverWindow(caption, x, y, width, height);
}

void setSaverCaption(const std::string& caption) {
    backend().setSaverCaption(caption);
}

void clientSize(int& width, int& height) {
    backend().clientSize(width, height);
}

void presentSurface(Surface& surface) {
    backend().presentSurface(surface);
}

void closeSaverWindow() {
    backend().closeSaverWindow();
}

int extraOutputCount() {
    const auto count = backend().extraOutputCount;
    // A null entry counts as zero further outputs, so a loop over their indexes does not run.
    return count ? count() : 0;
}

void extraOutputSize(int index, int& width, int& height) {
    // Zeroed first, so that the caller reads 0 x 0 when the table has no such entry.
    width = height = 0;
    if (const auto size = backend().extraOutputSize) size(index, width, height);
}

void presentExtraOutput(int index, Surface& surface) {
    if (const auto present = backend().presentExtraOutput) present(index, surface);
}

PumpResult pumpOneMessage() {
    return backend().pumpOneMessage();
}

void waitEvents(double seconds) {
    backend().waitEvents(seconds);
}

bool outputVisible() {
    return backend().outputVisible();
}

bool waitUntilIdle(int milliseconds, std::string& error) {
    if (const auto wait = backend().waitUntilIdle) return wait(milliseconds, error);
    // Reached only when the entry is null: the call returns at once, without waiting.
    error = "only a Wayland compositor that reports idle time can start the saver";
    return false;
}

bool frameLimitReached() {
    return backend().frameLimitReached();
}

} // namespace platform
