// The saver window and its off-screen surface for one scene.
#pragma once

#include "raster/gdi.h"

#include <string>

// The saver window's off-screen surface. Created by prepareDisplay at the window's client size
// once per scene, drawn by presentFrame, dropped by closeDisplay.
struct SaverSurface {
    Surface offscreen;
    DeviceContext memoryDC; // draws into `offscreen`
};

extern SaverSurface saverSurface;

// The caption's fixed beginning; the playlist entry of the scene follows it.
inline constexpr const char* captionPrefix = "Qorvel Show Screen Saver presents: ";

// Prepares one scene's display: the view steps (prepareView), then opens the saver window
// with the caption prefix + playlist entry `sceneIndex`, restored at (screen width - 220,
// 60) 200 x 150, topmost and maximised; copies its client size into fitWidth/fitHeight and
// creates the off-screen surface of that size with memoryDC drawing into it. A surface that
// cannot be created ends the program (fatalError).
void prepareDisplay();

// True when the output window's client size is no longer the off-screen surface's (a host
// resized its window).
bool displaySizeChanged();

// Display preparation again for the window's new size, as for a new window: fit size, the
// view steps (prepareView) and a new off-screen surface. The window stays as it is.
void resizeDisplay();

// Destroys the saver window, the off-screen surface and the further outputs' surfaces.
void closeDisplay();

// Sets the saver window's caption.
void setWindowCaption(const std::string& caption);

// Draws one frame into the off-screen surface, waits for its slot (paceFrame) and copies it
// to the window in one transfer. Then each further output (platform::extraOutputCount) gets
// the same frame drawn fitted to its own size on a surface of that size; the view and the
// display values are the saver window's again before the call returns.
void presentFrame();
