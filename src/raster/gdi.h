// The drawing contract: a software rasterizer with the semantics of the Windows graphics
// interface on a 24-bit RGB surface. Device-context state, pens, solid and 8x8 monochrome
// pattern brushes, raster operations copy/OR/AND, background mode, Polygon (even-odd),
// MoveTo/LineTo without the end pixel, Ellipse, TextOut, block copy.
//
// Every call clips to the surface and is exact for any coordinate in the 16-bit range (and
// beyond: intermediate arithmetic is 64-bit or wider). Drawing allocates nothing once it has
// run: polygons and ellipses reuse scratch tables that grow only for a shape larger than any
// before, and fonts are cached by face and size with their glyphs rendered on first use.
#pragma once

#include "raster/colour.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Memory for pixels. Blocks of 2 MiB or more are aligned to 2 MiB and advised for large
// pages: a polygon writes its rows a stride apart, and with 4 KiB pages nearly every row of
// a 1080p frame needs a translation of its own (measured, large pages on and off in turn: the
// worst frame of a large scene 3-15 % faster).
void* allocatePixelMemory(size_t bytes);
void freePixelMemory(void* memory);

template <class T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t) { freePixelMemory(p); }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

// The pixels of a surface: memory of its own, or memory it borrows (a window's shared image,
// so that a frame is drawn where the display server reads it), held alive for as long as the
// surface uses it. Reads like a vector of pixels; a copy always owns its pixels.
class SurfacePixels {
  public:
    using value_type = uint32_t;
    using iterator = uint32_t*;
    using const_iterator = const uint32_t*;

    SurfacePixels() = default;
    SurfacePixels(const SurfacePixels& other) { *this = other; }
    SurfacePixels(SurfacePixels&& other) noexcept { *this = std::move(other); }
    SurfacePixels& operator=(const SurfacePixels& other);
    SurfacePixels& operator=(SurfacePixels&& other) noexcept;

    uint32_t* data() { return first; }
    const uint32_t* data() const { return first; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    uint32_t& operator[](size_t i) { return first[i]; }
    const uint32_t& operator[](size_t i) const { return first[i]; }
    uint32_t* begin() { return first; }
    uint32_t* end() { return first + count; }
    const uint32_t* begin() const { return first; }
    const uint32_t* end() const { return first + count; }

    // N pixels of VALUE in memory of its own; a borrowed memory is given back.
    void assign(size_t n, uint32_t value);
    // From now on the pixels are the N at MEMORY, which KEEPER holds alive; their contents
    // stay as they are. Memory of its own is freed.
    void borrow(std::shared_ptr<void> keeper, uint32_t* memory, size_t n);
    bool borrowed() const { return lender != nullptr; }

    friend bool operator==(const SurfacePixels& a, const SurfacePixels& b);

  private:
    std::vector<uint32_t, PixelAllocator<uint32_t>> own;
    std::shared_ptr<void> lender; // set while borrowing
    uint32_t* first = nullptr;
    size_t count = 0;
};

// A memory bitmap. Pixels are 0x00RRGGBB, row-major, `width` pixels a row, top row first.
struct Surface {
    int width = 0;
    int height = 0;
    SurfacePixels pixels;
};

// Resizes the surface to W x H in memory of its own and makes it black. Sizes below 0 count
// as 0.
void createSurface(Surface& surface, int width, int height);

inline uint32_t packRgb(Rgb c) {
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}
inline Rgb unpackRgb(uint32_t p) {
    return Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

enum class RasterOp : uint8_t { copy, merge, mask }; // R2_COPYPEN, R2_MERGEPEN, R2_MASKPEN
inline constexpr int rasterOpCount = 3;              // the operations above
enum class BkMode : uint8_t { opaque, transparent };
enum class PenStyle : uint8_t { solid, null };
enum class BrushKind : uint8_t { solid, pattern, null };

using FontHandle = int; // 0 is the stock system font

// A coverage mask: one bit per pixel of a surface, set once the pixel has been painted under
// the mask. Each row has words of its own (and one spare word at its end), so threads that
// draw different rows never write the same word.
struct CoverMask {
    int width = 0, height = 0;
    int stride = 0; // 64-bit words a row
    std::vector<uint64_t> bits;
};

// Sizes MASK for a W x H surface (sizes below 0 count as 0), leaving its bits undefined
// until uncoverRows. Allocates only for more pixels than it has ever held.
void sizeCoverMask(CoverMask& mask, int width, int height);

// Device-context state. A new context has the state GDI gives one: black 1-pixel pen, white
// solid brush, copy, opaque, text colour black, background white, current position (0, 0).
struct DeviceContext {
    Surface* target = nullptr;
    Rgb textColour{0, 0, 0};
    Rgb bkColour{255, 255, 255};
    PenStyle penStyle = PenStyle::solid;
    int penWidth = 1;
    Rgb penColour{0, 0, 0};
    BrushKind brushKind = BrushKind::solid;
    Rgb brushColour{255, 255, 255};
    uint8_t brushPattern[8] = {}; // rows top first, most significant bit leftmost
    RasterOp rop = RasterOp::copy;
    BkMode bkMode = BkMode::opaque;
    FontHandle font = 0;
    int currentX = 0, currentY = 0;
    // Rows every drawing call may change: clipTop .. clipBottom - 1 of the target. Shapes stay
    // the shapes they are unclipped; pixels of other rows are left alone. Threads that draw
    // one frame in horizontal bands each give their context its own band.
    int clipTop = 0, clipBottom = INT_MAX;
    // While set (to a mask sized for the target), polygons and lines paint only the pixels not
    // yet covered and cover every pixel they paint (a polygon its outline first, then its
    // interior); a polygon with the null pen whose vertex box is wholly covered is not even
    // set up. Shapes that paint each pixel of their area in a colour of its own then give,
    // drawn nearest first, the picture drawn farthest first. Ellipses, text, clear and block
    // copy neither read nor change it. A mask of another size than the target is ignored.
    CoverMask* cover = nullptr;
};

// Limits drawing to rows TOP .. BOTTOM - 1 (the whole target: 0, INT_MAX).
inline void setClipRows(DeviceContext& dc, int top, int bottom) {
    dc.clipTop = top;
    dc.clipBottom = bottom;
}

// Fills the whole target (its clip rows) with the colour (PatBlt with a temporary solid brush).
// Ignores the raster operation; changes no state.
void clearSurface(DeviceContext& dc, Rgb colour);

// Marks every pixel of DC's clip rows uncovered in DC's cover mask.
void uncoverRows(DeviceContext& dc);

// Whether every pixel of the box from (x0, y0) up to but not including (x1, y1), within the
// surface and DC's clip rows, is covered in DC's cover mask (an empty box is); false without a
// mask that applies.
bool boxCovered(const DeviceContext& dc, int x0, int y0, int x1, int y1);

// boxCovered for the many boxes of a walk under one mask: what the test needs of DC taken
// once, so that each box costs its clip and its rows only. Valid while DC's target, clip rows
// and mask stay the ones it was taken from (the mask's bits may change).
struct CoverProbe {
    const uint8_t* bytes = nullptr;     // the mask's first row; null when no mask applies
    size_t step = 0;                    // bytes from one row of the mask to the next
    int width = 0, top = 0, bottom = 0; // the surface's columns and DC's clip rows on it
    const CoverMask* mask = nullptr;
};
CoverProbe coverProbe(const DeviceContext& dc);

// Whether the box (x0, y0) .. (x1, y1), clipped and not empty, of at most 57 columns is
// covered in the mask rows from P on, STEP bytes apart: P points at the byte that holds
// pixel x0's bit of row y0, and each row is read as 64 bits from there, the low bits from
// bit x0 & 7 on being pixels x0, x0 + 1, ... (the bits of a row run on from word to word on
// a little-endian processor; a row's spare word keeps the read inside the row).
inline bool narrowBoxCovered(const uint8_t* p, size_t step, int x0, int y0, int x1, int y1) {
    const uint64_t wanted = ((uint64_t(1) << (x1 - x0)) - 1) << (x0 & 7);
    // The bottom row first: a box drawn over is most often open at an edge of it.
    uint64_t bits;
    std::memcpy(&bits, p + size_t(y1 - 1 - y0) * step, sizeof bits);
    if (~bits & wanted) return false;
    for (int y = y0; y < y1 - 1; ++y, p += step) {
        std::memcpy(&bits, p, sizeof bits);
        if (~bits & wanted) return false;
    }
    return true;
}

// boxCovered for a box clipped to MASK and not empty, wider than narrowBoxCovered takes.
bool wideBoxCovered(const CoverMask& mask, int x0, int y0, int x1, int y1);

// boxCovered(dc, x0, y0, x1, y1) for the DC that PROBE was taken from.
inline bool probeCovered(const CoverProbe& probe, int x0, int y0, int x1, int y1) {
    if (!probe.bytes) return false;
    x0 = x0 > 0 ? x0 : 0, x1 = x1 < probe.width ? x1 : probe.width;
    y0 = y0 > probe.top ? y0 : probe.top, y1 = y1 < probe.bottom ? y1 : probe.bottom;
    if (x0 >= x1 || y0 >= y1) return true;
    if constexpr (std::endian::native == std::endian::little)
        if (x1 - x0 <= 57)
            return narrowBoxCovered(probe.bytes + size_t(y0) * probe.step + size_t(x0 >> 3),
                                    probe.step, x0, y0, x1, y1);
    return wideBoxCovered(*probe.mask, x0, y0, x1, y1);
}

// Fills every pixel of DC's clip rows that DC's cover mask leaves uncovered with the colour,
// at the speed of clearSurface on the same pixels. Ignores the raster operation; leaves the
// mask as it is.
void fillUncovered(DeviceContext& dc, Rgb colour);

inline void setRop2(DeviceContext& dc, RasterOp rop) {
    dc.rop = rop;
}
inline void setBkMode(DeviceContext& dc, BkMode mode) {
    dc.bkMode = mode;
}
inline void setTextColor(DeviceContext& dc, Rgb c) {
    dc.textColour = c;
}
inline void setBkColor(DeviceContext& dc, Rgb c) {
    dc.bkColour = c;
}
// CreatePen + select. Width 0 draws like width 1; wider pens also draw 1 pixel wide (the
// program uses no other).
void selectPen(DeviceContext& dc, PenStyle style, int width, Rgb colour);
void selectSolidBrush(DeviceContext& dc, Rgb colour);
// A pattern brush: 0 bits paint in the text colour, 1 bits in the background colour, both
// taken when a shape is drawn; aligned to the surface origin.
void selectPatternBrush(DeviceContext& dc, const uint8_t rows[8]);
void selectNullBrush(DeviceContext& dc);

// Polygon, fill mode ALTERNATE: the even-odd interior sampled at pixel positions with the
// brush, then the closed outline with the pen by the line rule. Fewer than 2 vertices draw
// nothing.
void polygon(DeviceContext& dc, const int16_t* xs, const int16_t* ys, int count);
// polygon for a caller that has just found, by boxCovered on the box of the same vertices
// (right column and bottom row left out), that the mask leaves part of it open: the box is
// not tested again.
void polygonOpen(DeviceContext& dc, const int16_t* xs, const int16_t* ys, int count);
inline void moveTo(DeviceContext& dc, int x, int y) {
    dc.currentX = x;
    dc.currentY = y;
}
// Line from the current position to (x, y), end pixel left out; (x, y) becomes current.
void lineTo(DeviceContext& dc, int x, int y);
// Ellipse inside the box (put in order first), covering columns left .. right - 1 and rows
// top .. bottom - 1: the brush fills it, then the pen paints its boundary pixels.
void ellipse(DeviceContext& dc, int left, int top, int right, int bottom);

// Fonts. createFont resolves FACE through fontconfig ("Arial" is served by Liberation Sans;
// a missing face falls back on any sans face with one warning on standard error). HEIGHT is
// the character cell height in pixels (lfHeight > 0; < 0 the em height, 0 a default). The
// same face and height give the same handle. Returns 0 when nothing can be loaded.
FontHandle createFont(const std::string& face, int height);
inline void selectFont(DeviceContext& dc, FontHandle font) {
    dc.font = font;
}
inline void selectSystemFont(DeviceContext& dc) {
    dc.font = 0;
}
void deleteFont(FontHandle font);
// GetTextExtentPoint: the advance width of TEXT (Latin-1) in FONT and the font's cell height.
// Both 0 for an empty text.
void textExtent(FontHandle font, const std::string& text, int& width, int& height);
// TextOut with the top-left corner of the text cell at (x, y). TEXT is Windows Latin-1 (code
// page 1252). Opaque mode first fills the box of textExtent with the background colour, then
// the glyphs are drawn, without anti-aliasing, in the text colour. The raster operation does
// not apply. An empty text draws nothing. Font 0 is a default sans face, 16 pixels.
void textOut(DeviceContext& dc, int x, int y, const std::string& text);

// Gives the calling thread's drawing scratch room for shapes of ordinary size (polygons of
// up to 256 vertices, ellipses up to 4096 rows), so that the first shapes a new drawing thread
// draws allocate nothing. Threads that draw bands of a frame call it when they start.
void prepareDrawingThread();

// Block copy (SRCCOPY) of a W x H rectangle from (sx, sy) of SRC to (dx, dy) of DST, clipped
// to both surfaces; DST and SRC may be the same surface, overlapping.
void blockCopy(Surface& dst, int dx, int dy, int width, int height, const Surface& src, int sx,
               int sy);
