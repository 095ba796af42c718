// The font layer behind createFont and textOut: faces found through fontconfig, sized and
// rendered by FreeType without anti-aliasing, cached by (face, cell height). Internal to
// the rasterizer.
#pragma once

#include "raster/gdi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

// One rendered character: a bitmap of ink (one byte per pixel, 1 = ink) whose top-left pixel
// lies LEFT pixels right of the pen position and TOP pixels above the baseline. The pen moves
// on by the hinted ADVANCE; the text's box is as wide as the sum of the design advances,
// each scaled to 26.6 pixels and then rounded (BOXADVANCE), as the graphics interface
// measures it.
struct Glyph {
    bool ready = false;
    int left = 0, top = 0, width = 0, rows = 0;
    int advance = 0, boxAdvance = 0;
    std::vector<uint8_t> ink;
};

// A face at one cell height. The cell is ascent + descent pixels high, the baseline ascent
// pixels below its top.
struct Font {
    int ascent = 0, descent = 0;
    Glyph glyphs[256];    // by Latin-1 byte, rendered on first use
    void* face = nullptr; // the FreeType face, sized
};

// createFont: the handle of FACE at HEIGHT (> 0 the cell height, < 0 the em height, 0 the
// default), the same handle for the same face file and height. 0 when no face can be loaded.
FontHandle openFont(const std::string& face, int height);

// The font of a handle; the system font for 0 or an unknown handle. Null when no font at
// all can be loaded.
Font* fontOf(FontHandle font);

// The glyph of a Latin-1 byte, rendered on first use.
const Glyph& glyphOf(Font& font, unsigned char byte);

} // namespace gdi
