// Drawing scripts: one drawing call per line, run through the rasterizer (used by
// `qzl gdi` and by the rasterizer's reference tests), and binary PPM images.
#pragma once

#include "platform/gdi.h"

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

// Writes the surface as binary PPM (P6, maxval 255). False when the file cannot be written.
bool writePpm(const std::string& path, const Surface& surface);

// Reads a binary PPM with maxval 255 into the surface. False when the file cannot be read or
// is not such an image (sizes are checked against the file's length before allocating).
bool readPpm(const std::string& path, Surface& surface);
