// Frames with text compared the way the font renderer allows: exact outside the text boxes.
#pragma once

#include "raster/gdi.h"

#include <cstdio>
#include <string>
#include <vector>

inline std::string describePixel(int x, int y, uint32_t got, uint32_t want) {
    char text[64];
    std::snprintf(text, sizeof text, " (%d,%d) got %06x want %06x", x, y, got, want);
    return text;
}

struct GlyphComparison {
    int glyphDifferences = 0; // pixels that differ where a glyph was or should have been
    int errors = 0;           // any other difference: box, position or colour
    std::string first;        // the first five errors, described
};

// ACTUAL against EXPECTED (same size). Pixels may differ only where a glyph was or should have
// been drawn: inside a text's cell rows, within its box widened by MARGIN for overhanging
// glyphs, with both the expected and the actual pixel either a covering text's colour or what
// UNDERGLYPHS (the same frame drawn without glyphs) holds there.
inline GlyphComparison compareByGlyphBoxes(const Surface& actual, const Surface& expected,
                                           const Surface& underGlyphs,
                                           const std::vector<TextBox>& texts, int margin = 3) {
    GlyphComparison result;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const size_t i = size_t(y) * actual.width + x;
            const uint32_t a = actual.pixels[i], e = expected.pixels[i];
            if (a == e) continue;
            bool aOk = a == underGlyphs.pixels[i], eOk = e == underGlyphs.pixels[i];
            bool covered = false;
            for (const TextBox& t : texts) {
                if (t.right == t.left || x < t.left - margin || x >= t.right + margin ||
                    y < t.top || y >= t.bottom)
                    continue;
                covered = true;
                aOk = aOk || a == packRgb(t.textColour);
                eOk = eOk || e == packRgb(t.textColour);
            }
            if (covered && aOk && eOk)
                ++result.glyphDifferences;
            else if (++result.errors <= 5)
                result.first += describePixel(x, y, a, e);
        }
    return result;
}
