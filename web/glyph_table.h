// The label glyph table: fonts rendered on the build machine by the native font code and
// compiled into the WebAssembly module, which has no font renderer of its own.
#pragma once

#include <cstdint>

namespace glyphtable {

// One character of one font, as the native font layer renders it: its ink is WIDTH x ROWS
// bits from bit INK of `inkBits` on, row by row, most significant bit first.
struct GlyphRecord {
    int16_t left, top, width, rows, advance, boxAdvance;
    uint32_t ink;
};

// One face at one cell height: 256 glyphs (by byte, code page 1252) from glyph FIRSTGLYPH of
// `glyphs` on. CELLHEIGHT 0 is the stock system font.
struct FontRecord {
    const char* face;
    int cellHeight;
    int ascent, descent;
    uint32_t firstGlyph;
};

// Written by qzglyphs into the generated glyph_table.cpp.
extern const FontRecord fonts[];
extern const int fontCount;
extern const GlyphRecord glyphs[];
extern const uint8_t inkBits[];

} // namespace glyphtable
