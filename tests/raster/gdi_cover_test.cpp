// Drawing nearest first under a cover mask, then filling what is left uncovered, gives the
// picture of drawing farthest first over a clear, byte for byte (polygons, outlines, lines,
// polygons drawn after a box test of their own); and the covered-box test.
#include "raster/gdi.h"
#include "raster/gdi_paint.h"
#include "support/pixel_difference.h"
#include "support/row_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// A polygon with its brush (solid, or one of the pattern rows below in two colours) and
// maybe an outline; or a chain of lines.
struct Shape {
    std::vector<int16_t> xs, ys;
    Rgb colour, back;
    int pattern; // -1 solid
    bool outlined, lines;
};

const uint8_t patterns[2][8] = {{0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
                                {0xFF, 0x00, 0xF0, 0x0F, 0xAA, 0x55, 0x81, 0x7E}};

// With ASK_FIRST a polygon with the null pen is first tested as a caller that skips covered
// shapes tests it (boxCovered on its vertex box) and then drawn by polygonOpen.
void draw(DeviceContext& dc, const Shape& s, bool askFirst = false) {
    if (s.outlined || s.lines)
        selectPen(dc, PenStyle::solid, 1, s.back);
    else
        selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
    if (s.lines) {
        moveTo(dc, s.xs[0], s.ys[0]);
        for (size_t i = 1; i < s.xs.size(); ++i)
            lineTo(dc, s.xs[i], s.ys[i]);
        return;
    }
    setTextColor(dc, s.colour);
    setBkColor(dc, s.back);
    if (s.pattern < 0)
        selectSolidBrush(dc, s.colour);
    else
        selectPatternBrush(dc, patterns[s.pattern]);
    const int n = int(s.xs.size());
    if (!askFirst || s.outlined) return polygon(dc, s.xs.data(), s.ys.data(), n);
    const auto [left, right] = std::minmax_element(s.xs.begin(), s.xs.end());
    const auto [top, bottom] = std::minmax_element(s.ys.begin(), s.ys.end());
    if (!boxCovered(dc, *left, *top, *right, *bottom)) polygonOpen(dc, s.xs.data(), s.ys.data(), n);
}

// Shapes of every kind the fills take: small monotone ones, wide ones whose spans cross many
// words, stars (self-crossing: the general fill), frames with a hole (the outline runs round
// twice), shapes far beyond the surface; some outlined, some drawn as lines instead.
std::vector<Shape> shapesFor(std::mt19937& rng, int width, int height, int count) {
    auto any = [&](int lo, int hi) { return int16_t(lo + int(rng() % unsigned(hi - lo + 1))); };
    std::vector<Shape> shapes;
    for (int k = 0; k < count; ++k) {
        Shape s;
        s.colour = Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        s.back = Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        s.pattern = int(rng() % 3) - 1;
        s.outlined = rng() % 5 == 0;
        s.lines = rng() % 6 == 0; // the corners below joined by lines, crossing themselves
        const int cx = any(-20, width + 20), cy = any(-20, height + 20);
        switch (rng() % 5) {
        case 0: // small, three or four corners
        case 1:
            for (int i = 0, n = 3 + int(rng() % 2); i < n; ++i)
                s.xs.push_back(int16_t(cx + any(-12, 12))),
                    s.ys.push_back(int16_t(cy + any(-12, 12)));
            break;
        case 2: // wide: spans over several 64-pixel words
            for (int i = 0; i < 4; ++i)
                s.xs.push_back(int16_t(cx + any(-200, 200))),
                    s.ys.push_back(int16_t(cy + any(-30, 30)));
            break;
        case 3: // a star of five points drawn by every second corner: it crosses itself
            for (int i = 0; i < 5; ++i) {
                const double a = 2 * 3.14159265 * (2 * i) / 5;
                const int r = any(10, 90);
                s.xs.push_back(int16_t(cx + int(r * std::cos(a))));
                s.ys.push_back(int16_t(cy + int(r * std::sin(a))));
            }
            break;
        default: { // a frame: outer box, then inner box, joined: the inside is a hole
            const int r = any(8, 80), h = r / 2;
            const int16_t outer[][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
            for (const auto& p : outer)
                s.xs.push_back(int16_t(cx + p[0] * r)), s.ys.push_back(int16_t(cy + p[1] * r));
            for (const auto& p : outer)
                s.xs.push_back(int16_t(cx + p[0] * h)), s.ys.push_back(int16_t(cy + p[1] * h));
            if (rng() % 4 == 0) s.xs[2] = int16_t(s.xs[2] + 30000); // reaching far out
        }
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

TEST(CoverMask, NearestFirstThenFillingTheRestIsThePainterOrder) {
    const struct {
        int width, height, top, bottom; // surface and clip rows
    } cases[] = {
        {1, 1, 0, INT_MAX},    {63, 9, 0, INT_MAX}, {64, 40, 0, INT_MAX}, {65, 40, -5, 17},
        {200, 90, 0, INT_MAX}, {321, 150, 37, 111}, {640, 120, 119, 500}, {130, 70, 30, 30},
        {49, 60, 0, INT_MAX}, // a width whose inverse falls short at the start of rows
    };
    const RowLoopsRestore restore;
    std::mt19937 rng(2027);
    for (const gdi::RowStores stores : everyRowStores) {
        if (!gdi::canRunRowStores(stores)) continue;
        gdi::rowStores = stores;
        for (const bool monotone : {true, false}) {
            gdi::monotonePath = monotone;
            for (const auto& c : cases) {
                const std::vector<Shape> shapes = shapesFor(rng, c.width, c.height, 60);
                const std::string what =
                    std::to_string(c.width) + "x" + std::to_string(c.height) + " rows " +
                    std::to_string(c.top) + ".." + std::to_string(c.bottom) + " stores " +
                    std::to_string(int(stores)) + " monotone " + std::to_string(monotone);
                // Both start from the same pixels, so that rows outside the clip show any
                // stray store.
                Surface painter, nearest;
                createSurface(painter, c.width, c.height);
                for (uint32_t& p : painter.pixels)
                    p = rng() & 0xFFFFFF;
                nearest = painter;
                DeviceContext back, front;
                back.target = &painter, front.target = &nearest;
                for (DeviceContext* dc : {&back, &front})
                    setClipRows(*dc, c.top, c.bottom);
                const Rgb background{12, 34, 56};
                clearSurface(back, background);
                for (const Shape& s : shapes)
                    draw(back, s);
                CoverMask mask;
                sizeCoverMask(mask, c.width, c.height);
                std::fill(mask.bits.begin(), mask.bits.end(), ~uint64_t(0)); // stale bits
                front.cover = &mask;
                uncoverRows(front);
                for (size_t k = shapes.size(); k-- > 0;)
                    draw(front, shapes[k], k % 2 == 1);
                fillUncovered(front, background);
                const PixelDifference d = pixelDifference(painter, nearest);
                ASSERT_EQ(d.count, 0u) << what << ": first at x " << d.firstX << " y " << d.firstY;
            }
        }
    }
}

TEST(CoverMask, BoxCoveredOnlyWhenEveryPixelIs) {
    // Covered: columns 60 .. 129 of rows 10 .. 19, across words 0 to 2.
    Surface surface;
    createSurface(surface, 150, 30);
    CoverMask mask;
    sizeCoverMask(mask, 150, 30);
    DeviceContext dc;
    dc.target = &surface, dc.cover = &mask;
    uncoverRows(dc);
    selectPen(dc, PenStyle::null, 0, Rgb{0, 0, 0});
    const int16_t xs[] = {60, 130, 130, 60}, ys[] = {10, 10, 20, 20};
    polygon(dc, xs, ys, 4);
    const int all = INT_MAX;
    const struct {
        int x0, y0, x1, y1, top, bottom; // box, clip rows
        bool covered;
    } boxes[] = {
        {60, 10, 130, 20, 0, all, true},   {61, 11, 129, 19, 0, all, true},
        {64, 10, 128, 20, 0, all, true},   {63, 12, 65, 13, 0, all, true},
        {100, 15, 101, 16, 0, all, true},  {129, 19, 130, 20, 0, all, true},
        {59, 10, 130, 20, 0, all, false},  {60, 10, 131, 20, 0, all, false},
        {60, 9, 130, 20, 0, all, false},   {60, 10, 130, 21, 0, all, false},
        {130, 19, 131, 20, 0, all, false}, {0, 0, 150, 30, 0, all, false},
        {70, 20, 80, 20, 0, all, true},    {80, 12, 70, 18, 0, all, true}, // empty
        {200, 10, 300, 20, 0, all, true},  {-40, 0, 0, 30, 0, all, true},  // off the surface
        {60, 0, 130, 30, 12, 18, true},    {60, 0, 130, 30, 0, 11, false}, // clip rows
        {60, 0, 130, 30, 20, 30, false},   {60, 10, 130, 20, 20, 30, true},
    };
    for (const auto& b : boxes) {
        setClipRows(dc, b.top, b.bottom);
        EXPECT_EQ(boxCovered(dc, b.x0, b.y0, b.x1, b.y1), b.covered)
            << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << " rows " << b.top << ".."
            << b.bottom;
        EXPECT_EQ(probeCovered(coverProbe(dc), b.x0, b.y0, b.x1, b.y1), b.covered)
            << "probe " << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << " rows " << b.top
            << ".." << b.bottom;
    }
    // A mask of another size than the target does not apply: nothing is known covered.
    sizeCoverMask(mask, 149, 30);
    EXPECT_FALSE(boxCovered(dc, 100, 15, 101, 16));
    EXPECT_FALSE(probeCovered(coverProbe(dc), 100, 15, 101, 16));
}

} // namespace
