// The saver window and its off-screen surface.
#include "saver/display_prep.h"

#include "platform/fatal.h"
#include "platform/platform.h"
#include "records/camera.h"
#include "records/display.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "saver/pacing.h"
#include "saver/saver_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

// Opens the saver window and keeps the surface in which frames are drawn before they reach it.
// Preparation sets up the view, opens the window, takes over the client size the window really got
// and creates a surface to match; each frame is then rendered through memoryDC into offscreen and
// copied out. memoryDC points at offscreen, so the two are set up together and dropped together.
SaverSurface saverSurface;

namespace {

// The further outputs' surfaces, one per output, kept from frame to frame while their sizes
// stay; empty where the output's surface could not be made.
std::vector<SaverSurface> extraSurfaces;
bool reportedExtraMemory = false; // a surface too large was reported once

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

// Gives SURFACE the size W x H; false when there is not enough memory (reported once).
bool sizeSurface(SaverSurface& surface, int width, int height) {
    if (surface.offscreen.width == width && surface.offscreen.height == height) return true;
    try {
        createSurface(surface.offscreen, width, height);
    } catch (const std::bad_alloc&) {
        surface.offscreen = Surface{};
        if (!reportedExtraMemory)
            std::fprintf(stderr, "qzsaver: not enough memory to draw on a monitor of %d x %d\n",
                         width, height);
        reportedExtraMemory = true;
        return false;
    }
    surface.memoryDC = DeviceContext{};
    surface.memoryDC.target = &surface.offscreen;
    return true;
}

// The zoom that fits the scene to W x H as the saver window's zoom fits it to its surface:
// the picture is the saver window's, magnified.
double fittedZoom(double zoom, int width, int height) {
    const double ratio = fitScale(width, height) /
                         fitScale(saverSurface.offscreen.width, saverSurface.offscreen.height);
    return std::isfinite(ratio) && ratio > 0 ? zoom * ratio : zoom;
}

// Draws the frame of the saver window's view into each further output's surface, fitted to
// its size, and shows it there. The view and the display values are the saver window's
// again afterwards.
void presentExtraOutputs() {
    const int count = std::max(platform::extraOutputCount(), 0);
    extraSurfaces.resize(size_t(count)); // outputs gone: their surfaces go
    if (count == 0) return;
    const ViewState windowView = view;
    const Display windowDisplay = display;
    for (int i = 0; i < count; ++i) {
        int width = 0, height = 0;
        platform::extraOutputSize(i, width, height);
        width = std::clamp(width, 0, 32767), height = std::clamp(height, 0, 32767);
        SaverSurface& surface = extraSurfaces[size_t(i)];
        if (width == 0 || height == 0 || !sizeSurface(surface, width, height)) continue;
        surface.memoryDC.target = &surface.offscreen; // the list may have moved it
        view.zoom = fittedZoom(windowView.zoom, width, height);
        setFitSize(width, height);
        renderScene(surface.memoryDC);
        platform::presentExtraOutput(i, surface.offscreen);
        view = windowView;
        display = windowDisplay;
    }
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
    extraSurfaces.clear();
}

void setWindowCaption(const std::string& caption) {
    platform::setSaverCaption(caption);
}

void presentFrame() {
    awaitVisible();
    renderScene(saverSurface.memoryDC);
    paceFrame();
    platform::presentSurface(saverSurface.offscreen);
    presentExtraOutputs();
}
