// Drawing scripts: one drawing call per line, run through the rasterizer (used by
// `qzl gdi` and by the rasterizer's reference tests).
#pragma once

#include "raster/gdi.h"

#include <string>
#include <vector>

// One `text` command of a script: its box (the advance width x cell height at its corner,
// whether or not the box was painted) and its text colour.
using ScriptText = TextBox;

struct ScriptOptions {
    // False: text commands paint their opaque-mode boxes but no glyphs.
    bool drawGlyphs = true;
};

struct ScriptResult {
    bool ok = false;
    std::string error; // "line N: what is wrong" when !ok
    std::vector<ScriptText> texts;
};

// Runs SCRIPT (the command language: size, clear, rop, bkmode, textcolor, bkcolor, pen,
// brush, polygon, moveto, lineto, ellipse, text) on a fresh device context drawing into
// SURFACE, which `size` creates. Stops at the first malformed line and reports it.
ScriptResult runDrawingScript(const std::string& script, Surface& surface,
                              const ScriptOptions& options = {});
