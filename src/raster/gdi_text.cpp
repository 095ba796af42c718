// Text output: the opaque box, then monochrome glyphs in the text colour; no raster
// operation applies.
#include "raster/gdi_font.h"
#include "raster/gdi_paint.h"

#include <algorithm>

FontHandle createFont(const std::string& face, int height) {
    return gdi::openFont(face, height);
}

// Fonts stay cached for the next label of the same face and size.
void deleteFont(FontHandle) {}

void textExtent(FontHandle handle, const std::string& text, int& width, int& height) {
    width = height = 0;
    gdi::Font* font = gdi::fontOf(handle);
    if (!font || text.empty()) return;
    for (unsigned char c : text)
        width += gdi::glyphOf(*font, c).boxAdvance;
    height = font->ascent + font->descent;
}

namespace {

// Ink pixels of a glyph whose bitmap's top-left pixel is at (x, y), in rows cellTop ..
// cellBottom - 1 only: ink above or below the cell (an accent over a capital at a small
// size) is not drawn. Clipped to the cell, the drawing rows and the surface before any pixel
// is addressed.
void drawGlyph(Surface& surface, gdi::Rows rows, const gdi::Glyph& g, long long x, long long y,
               long long cellTop, long long cellBottom, uint32_t colour) {
    const long long top = std::max({y, cellTop, (long long)rows.top});
    const long long bottom = std::min({y + g.rows, cellBottom, (long long)rows.bottom});
    const long long left = std::max(x, 0LL),
                    right = std::min(x + g.width, (long long)surface.width);
    if (left >= right) return;
    for (long long py = top; py < bottom; ++py) {
        const uint8_t* ink = g.ink.data() + size_t(py - y) * size_t(g.width) + size_t(left - x);
        uint32_t* dst = surface.pixels.data() + size_t(py) * size_t(surface.width) + size_t(left);
        for (long long n = right - left, c = 0; c < n; ++c)
            if (ink[c]) dst[c] = colour;
    }
}

} // namespace

void textOut(DeviceContext& dc, int x, int y, const std::string& text) {
    gdi::Font* font = gdi::fontOf(dc.font);
    if (!dc.target || !font || text.empty()) return;
    Surface& surface = *dc.target;
    const gdi::Rows rows = gdi::clipRows(dc);
    if (dc.bkMode == BkMode::opaque) {
        long long width = 0;
        for (unsigned char c : text)
            width += gdi::glyphOf(*font, c).boxAdvance;
        const long long bottom = (long long)y + font->ascent + font->descent;
        gdi::fillBox(surface, rows, x, y, x + width, bottom, packRgb(dc.bkColour));
    }
    const uint32_t colour = packRgb(dc.textColour);
    long long penX = x;
    const long long baseline = (long long)y + font->ascent;
    const long long cellBottom = baseline + font->descent;
    for (unsigned char c : text) {
        const gdi::Glyph& g = gdi::glyphOf(*font, c);
        drawGlyph(surface, rows, g, penX + g.left, baseline - g.top, y, cellBottom, colour);
        penX += g.advance;
    }
}
