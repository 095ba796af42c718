// Surfaces, device-context objects, clear and block copy.
#include "raster/gdi.h"

#include "raster/gdi_paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

void* allocatePixelMemory(size_t bytes) {
    constexpr size_t largePage = size_t(2) << 20;
    void* memory = nullptr;
    if (bytes < largePage) {
        memory = std::malloc(bytes ? bytes : 1);
    } else {
        const size_t rounded = (bytes + largePage - 1) / largePage * largePage;
        memory = std::aligned_alloc(largePage, rounded);
#ifdef MADV_HUGEPAGE
        if (memory) madvise(memory, rounded, MADV_HUGEPAGE); // only advice: failing is harmless
#endif
    }
    if (!memory) throw std::bad_alloc();
    return memory;
}

void freePixelMemory(void* memory) {
    std::free(memory);
}

SurfacePixels& SurfacePixels::operator=(const SurfacePixels& other) {
    if (this == &other) return *this;
    own.assign(other.begin(), other.end());
    lender.reset();
    first = own.data(), count = own.size();
    return *this;
}

SurfacePixels& SurfacePixels::operator=(SurfacePixels&& other) noexcept {
    if (this == &other) return *this;
    own = std::move(other.own); // a vector's memory moves with it, so `first` stays valid
    lender = std::move(other.lender);
    first = other.first, count = other.count;
    other.own.clear(), other.lender.reset();
    other.first = nullptr, other.count = 0;
    return *this;
}

void SurfacePixels::assign(size_t n, uint32_t value) {
    lender.reset();
    own.assign(n, value);
    first = own.data(), count = n;
}

void SurfacePixels::borrow(std::shared_ptr<void> keeper, uint32_t* memory, size_t n) {
    decltype(own)().swap(own);
    lender = std::move(keeper);
    first = memory, count = n;
}

bool operator==(const SurfacePixels& a, const SurfacePixels& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void createSurface(Surface& surface, int width, int height) {
    surface.width = std::max(width, 0);
    surface.height = std::max(height, 0);
    surface.pixels.assign(size_t(surface.width) * size_t(surface.height), 0);
}

namespace {

// Blocks of at least this many pixels (a few rows) take the string store; it costs some tens
// of cycles to start.
constexpr size_t stringStoreFrom = 4096;

} // namespace

// A whole surface is megabytes: the string store of
// x86 writes such a block at memset speed, where the C library's wide-character fill (vector
// stores that first read every line they write) takes up to twice as long once the block is
// larger than the caches (measured: 4K clears 530 us against 245 us). Short blocks keep the
// span fill, which starts faster.
void gdi::fillBlock(uint32_t* dst, size_t n, uint32_t colour) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (n >= stringStoreFrom) {
        asm volatile("rep stosl" : "+D"(dst), "+c"(n) : "a"(colour) : "memory");
        return;
    }
#endif
    fillPixels(dst, n, colour);
}

void clearSurface(DeviceContext& dc, Rgb colour) {
    if (!dc.target) return;
    const gdi::Rows rows = gdi::clipRows(dc);
    if (rows.top >= rows.bottom) return;
    const size_t w = size_t(dc.target->width);
    gdi::fillBlock(dc.target->pixels.data() + size_t(rows.top) * w,
                   size_t(rows.bottom - rows.top) * w, packRgb(colour));
}

void selectPen(DeviceContext& dc, PenStyle style, int width, Rgb colour) {
    dc.penStyle = style;
    dc.penWidth = width;
    dc.penColour = colour;
}

void selectSolidBrush(DeviceContext& dc, Rgb colour) {
    dc.brushKind = BrushKind::solid;
    dc.brushColour = colour;
}

void selectPatternBrush(DeviceContext& dc, const uint8_t rows[8]) {
    dc.brushKind = BrushKind::pattern;
    std::copy(rows, rows + 8, dc.brushPattern);
}

void selectNullBrush(DeviceContext& dc) {
    dc.brushKind = BrushKind::null;
}

void blockCopy(Surface& dst, int dx, int dy, int width, int height, const Surface& src, int sx,
               int sy) {
    // Clip in 64 bits: the destination rectangle to dst, then the matching source rectangle
    // to src, shrinking both alike.
    long long x0 = dx, y0 = dy, x1 = (long long)dx + width, y1 = (long long)dy + height;
    const long long offX = (long long)sx - dx, offY = (long long)sy - dy;
    x0 = std::max({x0, 0LL, -offX});
    y0 = std::max({y0, 0LL, -offY});
    x1 = std::min({x1, (long long)dst.width, (long long)src.width - offX});
    y1 = std::min({y1, (long long)dst.height, (long long)src.height - offY});
    if (x0 >= x1 || y0 >= y1) return;
    const size_t bytes = size_t(x1 - x0) * sizeof(uint32_t);
    // Rows in an order that is safe when both are the same surface and overlap.
    const bool upward = &dst == &src && offY < 0;
    for (long long i = 0; i < y1 - y0; ++i) {
        const long long y = upward ? y1 - 1 - i : y0 + i;
        std::memmove(&dst.pixels[size_t(y) * dst.width + size_t(x0)],
                     &src.pixels[size_t(y + offY) * src.width + size_t(x0 + offX)], bytes);
    }
}
