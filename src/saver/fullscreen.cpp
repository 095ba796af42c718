// The saver window and its off-screen surface.
#include "saver/fullscreen.h"

#include "platform/platform.h"
#include "render/renderer.h"
#include "saver/display.h"
#include "saver/motion.h"
#include "saver/pacing.h"
#include "saver/playlist.h"
#include "startup/startup.h"

#include <algorithm>
#include <new>

namespace {

// Runs the saver window with its surface and device context held in the shared display record.
// prepareDisplay opens the window and sizes the surface from the client area, presentFrame draws
// and copies one frame, and closeDisplay undoes both. Client sizes pass through a clamp to
// 0..32767, because the fit fields are 16 bits wide.
int16_t to16(int value) {
    return int16_t(std::clamp(value, 0, 32767));
}

void makeSurface();

std::string sceneEntry() {
    // Entry 0 is a filler, so index 0 or one past the list yields an empty name and the caption is
    // the prefix alone.
    const int i = playlist.sceneIndex;
    return i >= 1 && i < int(playlist.sceneFiles.size()) ? playlist.sceneFiles[i] : "";
}

} // namespace

void prepareDisplay() {
    prepareView();

    int screenW, screenH;
    platform::screenSize(screenW, screenH);
    platform::openSaverWindow(captionPrefix + sceneEntry(), screenW - 220, 60, 200, 150);
    display.windowOpen = true;

    int clientW, clientH;
    platform::clientSize(clientW, clientH);
    display.fitWidth = to16(clientW);
    display.fitHeight = to16(clientH);
    makeSurface();
}

bool displaySizeChanged() {
    int clientW, clientH;
    platform::clientSize(clientW, clientH);
    // Both sizes are clamped before comparing. A client width of 40000 gives a surface 32767 wide;
    // compared unclamped, it would count as a change on every call.
    return to16(clientW) != display.offscreen.width || to16(clientH) != display.offscreen.height;
}

void resizeDisplay() {
    int clientW, clientH;
    platform::clientSize(clientW, clientH);
    display.fitWidth = to16(clientW);
    display.fitHeight = to16(clientH);
    prepareView(); // fits the scene to the new size, as before a new window
    makeSurface();
}

namespace {

void makeSurface() {
    try {
        createSurface(display.offscreen, display.fitWidth, display.fitHeight);
    } catch (const std::bad_alloc&) {
        fatalError("Not enough memory for the off-screen bitmap of " +
                   std::to_string(display.fitWidth) + " x " + std::to_string(display.fitHeight) +
                   " pixels.");
    }
    // Starts from a fresh context, so nothing set while drawing into the previous surface carries
    // over.
    display.memoryDC = DeviceContext{};
    display.memoryDC.target = &display.offscreen;
}

} // namespace

void closeDisplay() {
    platform::closeSaverWindow();
    display.windowOpen = false;
    display.memoryDC = DeviceContext{};
    display.offscreen = Surface{};
}

void setWindowCaption(const std::string& caption) {
    platform::setSaverCaption(caption);
}

void presentFrame() {
    awaitVisible();
    renderScene(display.memoryDC);
    paceFrame();
    platform::presentSurface(display.offscreen);
}
