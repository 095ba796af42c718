// Text output: the opaque box, then monochrome glyphs in the text colour; no raster
// operation applies.
#include "platform/gdi_font.h"
#include "platform/gdi_paint.h"

#include <algorithm>
#include <climits>

// Measures and draws single lines of text, one glyph per byte of the string. Measuring and the
// background box both use the sum of the glyphs' box advances by the font's ascent plus descent,
// so they agree on the size. Drawing first fills or records that box as the context asks, then
// paints the ink over it.
FontHandle createFont(const std::string& face, int height) {
    return gdi::openFont(face, height);
}

// Fonts stay cached for the next label of the same face and size.
void deleteFont(FontHandle) {}

void textExtent(FontHandle handle, const std::string& text, int& width, int& height) {
    // An unknown font or an empty text leaves both sizes at zero.
    width = height = 0;
    gdi::Font* font = gdi::fontOf(handle);
    if (!font || text.empty()) return;
    for (unsigned char c : text)
        width += gdi::glyphOf(*font, c).boxAdvance;
    height = font->ascent + font->descent;
}

namespace {

// Ink pixels of a glyph whose bitmap's top-left pixel is at (x, y), clipped.
void drawGlyph(Surface& surface, const gdi::Glyph& g, long long x, long long y, uint32_t colour) {
    // Columns and rows are limited to the surface: a glyph 8 wide at x = -2 starts at its column
    // 2.
    const long long c0 = std::max(0LL, -x), c1 = std::min((long long)g.width, surface.width - x);
    const long long r0 = std::max(0LL, -y), r1 = std::min((long long)g.rows, surface.height - y);
    for (long long r = r0; r < r1; ++r) {
        const uint8_t* ink = &g.ink[size_t(r) * g.width];
        uint32_t* dst = &surface.pixels[size_t(y + r) * surface.width + size_t(x)];
        for (long long c = c0; c < c1; ++c)
            if (ink[c]) dst[c] = colour;
    }
}

} // namespace

void textOut(DeviceContext& dc, int x, int y, const std::string& text) {
    gdi::Font* font = gdi::fontOf(dc.font);
    if (!dc.target || !font || text.empty()) return;
    Surface& surface = *dc.target;
    if (dc.bkMode == BkMode::opaque || dc.textBoxes) {
        long long width = 0;
        for (unsigned char c : text)
            width += gdi::glyphOf(*font, c).boxAdvance;
        const long long bottom = (long long)y + font->ascent + font->descent;
        if (dc.bkMode == BkMode::opaque)
            gdi::fillBox(surface, x, y, x + width, bottom, packRgb(dc.bkColour));
        // The box is recorded in transparent mode too, and unclipped apart from the cap on its far
        // edges.
        if (dc.textBoxes)
            dc.textBoxes->push_back(TextBox{x, y, int(std::min<long long>(x + width, INT_MAX)),
                                            int(std::min<long long>(bottom, INT_MAX)),
                                            dc.textColour});
    }
    // Stopping only here keeps the boxes when glyphs are switched off.
    if (!dc.drawGlyphs) return;
    const uint32_t colour = packRgb(dc.textColour);
    long long penX = x;
    const long long baseline = (long long)y + font->ascent;
    for (unsigned char c : text) {
        const gdi::Glyph& g = gdi::glyphOf(*font, c);
        // A glyph's top counts upwards from the baseline: with y 10, ascent 12 and top 9, its
        // first row is 13.
        drawGlyph(surface, g, penX + g.left, baseline - g.top, colour);
        // The pen moves by `advance`, while the box was measured with `boxAdvance`.
        penX += g.advance;
    }
}
