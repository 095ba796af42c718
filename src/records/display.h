// The display values of one scene: flags, line colour, label size, fit size.
#pragma once

#include "raster/colour.h"

#include <cstdint>

// Written by display preparation (prepareDisplay) before a scene's first frame, except
// fitWidth/fitHeight, which scene preparation also copies from the surface size before a
// load. Read by the renderer, the labels and fitToScreen.
struct Display {
    bool darkBackground = true;
    bool solidMode = false;
    Rgb lineColor{255, 255, 0};
    double maxAbsCoordinate = 0.001;
    double labelSizeFactor = 0; // set to 1 by display preparation
    int16_t fitWidth = 640, fitHeight = 480;
};

extern Display display;

// Copies a surface size into fitWidth/fitHeight, each clamped to 0..32767.
void setFitSize(int width, int height);

// Resets the display values to their start-of-program state (tests).
void resetDisplay();
