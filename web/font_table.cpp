// The font layer of the browser build: the fonts of the generated glyph table in place of
// fontconfig and FreeType. A face and height the table lacks is served by the system font.
#include "glyph_table.h"
#include "raster/gdi_font.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace gdi {

namespace {

// Fonts made from the table on first use, one per table entry; handle = index + 1.
std::unique_ptr<Font> made[64];

Font* madeFont(int index) {
    if (index < 0 || index >= glyphtable::fontCount || index >= 64) return nullptr;
    if (!made[index]) {
        made[index] = std::make_unique<Font>();
        made[index]->ascent = glyphtable::fonts[index].ascent;
        made[index]->descent = glyphtable::fonts[index].descent;
        made[index]->face = const_cast<glyphtable::FontRecord*>(&glyphtable::fonts[index]);
    }
    return made[index].get();
}

} // namespace

FontHandle openFont(const std::string& face, int height) {
    if (height == 0) return 1; // the system font is entry 0
    for (int i = 1; i < glyphtable::fontCount; ++i)
        if (glyphtable::fonts[i].cellHeight == height &&
            !strcasecmp(glyphtable::fonts[i].face, face.c_str()))
            return FontHandle(i + 1);
    return 0;
}

Font* fontOf(FontHandle handle) {
    Font* font = madeFont(handle - 1);
    return font ? font : madeFont(0);
}

const Glyph& glyphOf(Font& font, unsigned char byte) {
    Glyph& g = font.glyphs[byte];
    if (g.ready) return g;
    g.ready = true;
    const auto* record = static_cast<const glyphtable::FontRecord*>(font.face);
    const glyphtable::GlyphRecord& r = glyphtable::glyphs[record->firstGlyph + byte];
    g.left = r.left;
    g.top = r.top;
    g.width = r.width;
    g.rows = r.rows;
    g.advance = r.advance;
    g.boxAdvance = r.boxAdvance;
    g.ink.resize(size_t(g.width) * size_t(g.rows));
    for (size_t k = 0; k < g.ink.size(); ++k) {
        const size_t bit = r.ink + k;
        g.ink[k] = (glyphtable::inkBits[bit / 8] >> (7 - bit % 8)) & 1;
    }
    return g;
}

} // namespace gdi
