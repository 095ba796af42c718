// Coverage masks: a bit per pixel, for drawing the nearest shapes first and painting each
// pixel once.
#include "raster/gdi_paint.h"

#include <algorithm>
#include <bit>
#include <cstring>

void sizeCoverMask(CoverMask& mask, int width, int height) {
    mask.width = std::max(width, 0);
    mask.height = std::max(height, 0);
    mask.stride = (mask.width + 63) / 64 + 1; // the spare word lets a span read two words
    const size_t words = size_t(mask.stride) * size_t(mask.height);
    if (mask.bits.size() < words) mask.bits.resize(words);
}

void uncoverRows(DeviceContext& dc) {
    if (!gdi::coverApplies(dc)) return;
    const gdi::Rows rows = gdi::clipRows(dc);
    if (rows.top >= rows.bottom) return;
    std::memset(gdi::coverRow(*dc.cover, rows.top), 0,
                size_t(rows.bottom - rows.top) * size_t(dc.cover->stride) * sizeof(uint64_t));
}

bool boxCovered(const DeviceContext& dc, int x0, int y0, int x1, int y1) {
    return gdi::coverApplies(dc) && gdi::coveredIn(dc, x0, y0, x1, y1);
}

bool wideBoxCovered(const CoverMask& mask, int x0, int y0, int x1, int y1) {
    const int first = x0 >> 6, last = (x1 - 1) >> 6;
    const uint64_t head = ~uint64_t(0) << (x0 & 63);
    const uint64_t tail = ~uint64_t(0) >> (63 - ((x1 - 1) & 63));
    for (int y = y0; y < y1; ++y) {
        const uint64_t* row = mask.bits.data() + size_t(y) * size_t(mask.stride);
        if (first == last) {
            if ((~row[first] & head & tail) != 0) return false;
            continue;
        }
        if ((~row[first] & head) != 0 || (~row[last] & tail) != 0) return false;
        for (int w = first + 1; w < last; ++w)
            if (~row[w] != 0) return false;
    }
    return true;
}

CoverProbe coverProbe(const DeviceContext& dc) {
    if (!gdi::coverApplies(dc)) return CoverProbe{};
    const gdi::Rows rows = gdi::clipRows(dc);
    return CoverProbe{reinterpret_cast<const uint8_t*>(dc.cover->bits.data()),
                      size_t(dc.cover->stride) * sizeof(uint64_t),
                      dc.target->width,
                      rows.top,
                      rows.bottom,
                      dc.cover};
}

void fillUncovered(DeviceContext& dc, Rgb colour) {
    if (!gdi::coverApplies(dc)) return;
    const gdi::Rows rows = gdi::clipRows(dc);
    const int width = dc.target->width, words = (width + 63) / 64;
    if (words == 0) return;
    const uint32_t c = packRgb(colour);
    uint32_t* pixels = dc.target->pixels.data();
    // Stretches gathered across words and rows: where nothing is drawn, whole rows join into
    // one block for the string store.
    size_t start = 0, length = 0;
    for (int y = rows.top; y < rows.bottom; ++y) {
        const uint64_t* row = gdi::coverRow(*dc.cover, y);
        const size_t rowStart = size_t(y) * size_t(width);
        // A row with nothing drawn, as most of a sparse frame's are, joins the stretch
        // whole, without a look at each of its words.
        uint64_t drawn = row[words - 1] & gdi::bitRange(0, width - 64 * (words - 1));
        for (int w = 0; w < words - 1; ++w)
            drawn |= row[w];
        if (!drawn) {
            if (length && start + length == rowStart) {
                length += size_t(width);
            } else {
                if (length) gdi::fillBlock(pixels + start, length, c);
                start = rowStart, length = size_t(width);
            }
            continue;
        }
        for (int w = 0; w < words; ++w) {
            const int bits = std::min(64, width - 64 * w);
            const uint64_t all = gdi::bitRange(0, bits);
            uint64_t open = ~row[w] & all;
            // A word with nothing drawn, as most of a sparse frame's are, lengthens the
            // stretch without looking at its bits.
            if (open == all && length && start + length == rowStart + size_t(64 * w)) {
                length += size_t(bits);
                continue;
            }
            while (open) {
                const int s = std::countr_zero(open), l = std::countr_one(open >> s);
                const size_t at = rowStart + size_t(64 * w + s);
                if (length && start + length == at) {
                    length += size_t(l);
                } else {
                    if (length) gdi::fillBlock(pixels + start, length, c);
                    start = at, length = size_t(l);
                }
                open &= ~gdi::bitRange(s, l);
            }
        }
    }
    if (length) gdi::fillBlock(pixels + start, length, c);
}

namespace gdi {

void paintUncoveredSpan(Surface& surface, const Paint& paint, CoverMask& mask, int y, int x0,
                        int x1) {
    const SpanRoutine routine = spanRoutineFor(paint);
    uint32_t* row = surface.pixels.data() + size_t(y) * size_t(surface.width);
    coverSpan(coverRow(mask, y), x0, x1 - x0,
              [&](int x, int n) { routine(row + x, n, spanSource(paint, y, x)); });
}

} // namespace gdi
