// Drawing scripts: one drawing call per line, run through the rasterizer (used by
// `qzl gdi` and by the rasterizer's reference tests).
#pragma once

#include "raster/gdi.h"

#include <string>
#include <vector>

struct ScriptResult {
    bool ok = false;
    std::string error; // "line N: what is wrong" when !ok
};

// Runs SCRIPT (the command language: size, clear, rop, bkmode, textcolor, bkcolor, pen,
// brush, polygon, moveto, lineto, ellipse, text) on a fresh device context drawing into
// SURFACE, which `size` creates. Stops at the first malformed line and reports it.
ScriptResult runDrawingScript(const std::string& script, Surface& surface);
