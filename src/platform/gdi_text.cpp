// Text output: the opaque box, then monochrome glyphs in the text colour; no raster
// operation applies.
#include "platform/gdi_font.h"
#include "platform/gdi_paint.h"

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

// Fills the box x0 .. x1 - 1 by y0 .. y1 - 1, clipped to the surface first.
void fillBox(Surface& surface, long long x0, long long y0, long long x1, long long y1,
             uint32_t colour) {
    x0 = std::max(x0, 0LL), y0 = std::max(y0, 0LL);
    x1 = std::min(x1, (long long)surface.width), y1 = std::min(y1, (long long)surface.height);
    if (x0 >= x1) return;
    for (long long y = y0; y < y1; ++y)
        gdi::fillPixels(surface.pixels.data() + size_t(y) * size_t(surface.width) + size_t(x0),
                        size_t(x1 - x0), colour);
}

// Ink pixels of a glyph whose bitmap's top-left pixel is at (x, y), in rows cellTop ..
// cellBottom - 1 only: ink above or below the cell (an accent over a capital at a small
// size) is not drawn. Clipped to the cell and the surface before any pixel is addressed.
void drawGlyph(Surface& surface, const gdi::Glyph& g, long long x, long long y, long long cellTop,
               long long cellBottom, uint32_t colour) {
    const long long top = std::max({y, cellTop, 0LL});
    const long long bottom = std::min({y + g.rows, cellBottom, (long long)surface.height});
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
    if (dc.bkMode == BkMode::opaque) {
        long long width = 0;
        for (unsigned char c : text)
            width += gdi::glyphOf(*font, c).boxAdvance;
        fillBox(surface, x, y, x + width, (long long)y + font->ascent + font->descent,
                packRgb(dc.bkColour));
    }
    const uint32_t colour = packRgb(dc.textColour);
    long long penX = x;
    const long long baseline = (long long)y + font->ascent;
    const long long cellBottom = baseline + font->descent;
    for (unsigned char c : text) {
        const gdi::Glyph& g = gdi::glyphOf(*font, c);
        drawGlyph(surface, g, penX + g.left, baseline - g.top, y, cellBottom, colour);
        penX += g.advance;
    }
}
