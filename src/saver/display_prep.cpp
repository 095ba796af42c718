// The saver window and its off-screen surface.
#include "saver/display_prep.h"

#include "platform/fatal.h"
#include "platform/platform.h"
#include "records/display.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "saver/pacing.h"
#include "saver/saver_mode.h"

#include <algorithm>
#include <new>

// Opens the saver window and keeps the surface in which frames are drawn before they reach it.
// Preparation sets up the view, opens the window, takes over the client size the window really got
// and creates a surface to match; each frame is then rendered through memoryDC into offscreen and
// copied out. memoryDC points at offscreen, so the two are set up together and dropped together.
SaverSurface saverSurface;

namespace {

void makeSurface() {
    try {
        // Reads the fit size, so setFitSize has to run before this.
        createSurface(saverSurface.offscreen, display.fitWidth, display.fitHeight);
    } catch (const std::bad_alloc&) {
        fatalError("Not enough memory for the off-screen bitmap of " +
                   std::to_string(display.fitWidth) + " x " + std::to_string(display.fitHeight) +
                   " pixels.");
    }
    saverSurface.memoryDC = DeviceContext{};
    saverSurface.memoryDC.target = &saverSurface.offscreen;
}

std::string sceneEntry() {
    const int i = playlist.sceneIndex;
    return i >= 1 && i < int(playlist.sceneFiles.size()) ? playlist.sceneFiles[i] : "";
}

} // namespace

void prepareDisplay() {
    prepareView();

    int screenW, screenH;
    platform::screenSize(screenW, screenH);
    platform::openSaverWindow(captionPrefix + sceneEntry(), screenW - 220, 60, 200, 150);

    int clientW, clientH;
    platform::clientSize(clientW, clientH);
    setFitSize(clientW, clientH);
    makeSurface();
}

bool displaySizeChanged() {
    int clientW, clientH;
    platform::clientSize(clientW, clientH);
    // Clamped as a fit size is, which the surface has.
    return std::clamp(clientW, 0, 32767) != saverSurface.offscreen.width ||
           std::clamp(clientH, 0, 32767) != saverSurface.offscreen.height;
}

void resizeDisplay() {
    int clientW, clientH;
    platform::clientSize(clientW, clientH);
    setFitSize(clientW, clientH);
    // fitToScreen inside prepareView works from the fit size, so the new size must be stored
    // first.
    prepareView(); // fits the scene to the new size, as before a new window
    makeSurface();
}

void closeDisplay() {
    platform::closeSaverWindow();
    saverSurface.memoryDC = DeviceContext{};
    saverSurface.offscreen = Surface{};
}

void setWindowCaption(const std::string& caption) {
    platform::setSaverCaption(caption);
}

void presentFrame() {
    awaitVisible();
    renderScene(saverSurface.memoryDC);
    // The wait sits between drawing and copying, so drawing time counts towards the slot: at 50
    // frames a second, 8 ms of drawing leaves about 12 ms to wait.
    paceFrame();
    platform::presentSurface(saverSurface.offscreen);
}
