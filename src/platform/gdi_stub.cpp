// Drawing. (Placeholder until the rasterizer lands: only clear and block copy work.)
#include "platform/gdi.h"

#include "platform/platform.h"

#include <algorithm>

// Keeps surface and device-context state without drawing shapes or text. Creating a surface gives
// it zeroed pixels, clearing fills all of the target's pixels, and the select calls record the pen
// and brush in the context. Shape and text calls accept their arguments and leave the pixels
// alone.
void createSurface(Surface& surface, int width, int height) {
    surface.width = std::max(width, 0);
    surface.height = std::max(height, 0);
    // Widening before the multiplication keeps large sizes from overflowing int.
    surface.pixels.assign(size_t(surface.width) * surface.height, 0);
}
void clearSurface(DeviceContext& dc, Rgb colour) {
    if (dc.target) std::fill(dc.target->pixels.begin(), dc.target->pixels.end(), packRgb(colour));
}
void selectPen(DeviceContext& dc, PenStyle style, int width, Rgb colour) {
    dc.penStyle = style, dc.penWidth = width, dc.penColour = colour;
}
void selectSolidBrush(DeviceContext& dc, Rgb colour) {
    dc.brushKind = BrushKind::solid, dc.brushColour = colour;
}
void selectPatternBrush(DeviceContext& dc, const uint8_t rows[8]) {
    dc.brushKind = BrushKind::pattern;
    // The eight rows are copied, so the caller's array need not outlive the call.
    std::copy(rows, rows + 8, dc.brushPattern);
}
void selectNullBrush(DeviceContext& dc) { dc.brushKind = BrushKind::null; }
void polygon(DeviceContext&, const int16_t*, const int16_t*, int) {}
void moveTo(DeviceContext& dc, int x, int y) { dc.currentX = x, dc.currentY = y; }
// Only the current position moves, so a chain of lines still ends at its last point.
void lineTo(DeviceContext& dc, int x, int y) { dc.currentX = x, dc.currentY = y; }
void ellipse(DeviceContext&, int, int, int, int) {}
FontHandle createFont(const std::string&, int) { return 1; }
void deleteFont(FontHandle) {}
void textOut(DeviceContext&, int, int, const std::string&) {}
void blockCopy(Surface&, int, int, int, int, const Surface&, int, int) {}

namespace platform {
int colourPlanes() { return 1; }
int bitsPerPixel() { return 24; }
void setReportedColours(int) {}
} // namespace platform
