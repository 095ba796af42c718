// Rasterizer rules beyond the reference images: far coordinates against direct evaluations
// of the rules, raster operations on both pattern colours, block copy, fonts, capabilities
// and the drawing-script errors.
#include "platform/platform.h"
#include "raster/gdi_paint.h"
#include "raster/gdi_script.h"
#include "support/row_loops.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const int W = 64, H = 48;

// A background in which every pixel differs, so raster operations show per pixel.
void noisyBackground(Surface& s, std::mt19937& rng) {
    createSurface(s, W, H);
    for (uint32_t& p : s.pixels)
        p = rng() & 0xFFFFFF;
}

uint32_t combine(RasterOp rop, uint32_t pixel, uint32_t source) {
    return rop == RasterOp::copy    ? source
           : rop == RasterOp::merge ? pixel | source
                                    : pixel & source;
}

// The line rule read directly: on step k of the major axis, the minor coordinate nearest
// to the ideal one, the smaller on a tie.
std::vector<std::pair<long long, long long>> linePixels(long long x0, long long y0, long long x1,
                                                        long long y1) {
    std::vector<std::pair<long long, long long>> out;
    const long long dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::llabs(dx) > std::llabs(dy);
    const long long q = xMajor ? std::llabs(dx) : std::llabs(dy), d = xMajor ? dy : dx;
    for (long long k = 0; k < q; ++k) {
        // ideal minor offset k*d/q; candidates floor and floor+1
        long long lo = (k * d) / q;
        if ((k * d) % q != 0 && k * d < 0) --lo;
        const long long distLo = k * d - lo * q, distHi = (lo + 1) * q - k * d; // times q
        const long long m = distHi < distLo ? lo + 1 : lo;
        const long long major = (xMajor ? x0 : y0) + k * ((xMajor ? dx : dy) > 0 ? 1 : -1);
        out.push_back(xMajor ? std::pair{major, (y0 + m)} : std::pair{x0 + m, major});
    }
    return out;
}

// The even-odd interior rule read directly: edges with yt <= y < yb crossing at or left of x.
bool insidePolygon(const std::vector<int>& xs, const std::vector<int>& ys, long long x,
                   long long y) {
    int crossings = 0;
    const size_t n = xs.size();
    for (size_t i = 0; i < n; ++i) {
        long long xa = xs[(i + n - 1) % n], ya = ys[(i + n - 1) % n], xb = xs[i], yb = ys[i];
        if (ya == yb) continue;
        if (ya > yb) std::swap(xa, xb), std::swap(ya, yb);
        if (y < ya || y >= yb) continue;
        // xa + (y - ya)(xb - xa)/(yb - ya) <= x
        if ((xa - x) * (yb - ya) + (y - ya) * (xb - xa) <= 0) ++crossings;
    }
    return crossings % 2 == 1;
}

int randomCoordinate(std::mt19937& rng) {
    switch (rng() % 3) {
    case 0:
        return int(rng() % 65536) - 32768; // anywhere in 16 bits
    case 1:
        return int(rng() % 200) - 70; // around the surface
    default:
        return rng() % 2 ? 32767 : -32768; // the extremes
    }
}

// One trial of the far-shape tests: a noisy surface, the copy of it the test paints by the
// rule, and a device context on the surface with the raster operation under test.
struct Trial {
    RasterOp rop;
    Surface surface, expected;
    DeviceContext dc;
    Trial(RasterOp rop_, std::mt19937& rng) : rop(rop_) {
        noisyBackground(surface, rng);
        expected = surface;
        dc.target = &surface;
        setRop2(dc, rop);
    }
    Trial(const Trial&) = delete; // dc points at surface
    // What the rule paints at (x, y) in SOURCE, if that is on the surface within rows
    // TOP .. BOTTOM - 1.
    void expect(long long x, long long y, uint32_t source, int top = 0, int bottom = H) {
        if (x < 0 || x >= W || y < top || y >= bottom) return;
        uint32_t& p = expected.pixels[size_t(y) * W + size_t(x)];
        p = combine(rop, p, source);
    }
    void expectLine(long long x0, long long y0, long long x1, long long y1, uint32_t source,
                    int top = 0, int bottom = H) {
        for (auto [x, y] : linePixels(x0, y0, x1, y1))
            expect(x, y, source, top, bottom);
    }
};

const uint8_t asymmetric[8] = {0xE0, 0x80, 0x80, 0x00, 0x00, 0x04, 0x00, 0x01};

class FarShapes : public testing::TestWithParam<RasterOp> {};

TEST_P(FarShapes, PolygonsFollowTheInteriorAndLineRules) {
    const RasterOp rop = GetParam();
    std::mt19937 rng(17 + int(rop));
    for (int n = 0; n < 300; ++n) {
        Trial trial(rop, rng);
        DeviceContext& dc = trial.dc;
        setTextColor(dc, Rgb{0x5A, 0xFF, 0x0F});
        setBkColor(dc, Rgb{0x0F, 0x5A, 0xFF});
        selectPatternBrush(dc, asymmetric);
        const bool pen = n % 2;
        selectPen(dc, pen ? PenStyle::solid : PenStyle::null, 1, Rgb{0x30, 0x0C, 0x81});
        std::vector<int> xs, ys;
        std::vector<int16_t> xs16, ys16;
        for (int i = 0, n = 3 + int(rng() % 5); i < n; ++i) {
            xs.push_back(randomCoordinate(rng)), ys.push_back(randomCoordinate(rng));
            xs16.push_back(int16_t(xs.back())), ys16.push_back(int16_t(ys.back()));
        }
        polygon(dc, xs16.data(), ys16.data(), int(xs.size()));

        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (insidePolygon(xs, ys, x, y)) {
                    const bool one = (asymmetric[y % 8] >> (7 - x % 8)) & 1;
                    trial.expect(x, y, one ? 0x0F5AFF : 0x5AFF0F);
                }
        for (size_t i = 0; pen && i < xs.size(); ++i) {
            const size_t j = (i + 1) % xs.size();
            trial.expectLine(xs[i], ys[i], xs[j], ys[j], 0x300C81);
        }
        ASSERT_EQ(trial.surface.pixels, trial.expected.pixels) << "trial " << n;
    }
}

TEST_P(FarShapes, LinesFollowTheLineRule) {
    const RasterOp rop = GetParam();
    std::mt19937 rng(5 + int(rop));
    for (int n = 0; n < 400; ++n) {
        Trial trial(rop, rng);
        DeviceContext& dc = trial.dc;
        selectPen(dc, PenStyle::solid, 1, Rgb{0xC3, 0x3C, 0x99});
        const int x0 = randomCoordinate(rng), y0 = randomCoordinate(rng);
        const int x1 = randomCoordinate(rng), y1 = randomCoordinate(rng);
        moveTo(dc, x0, y0);
        lineTo(dc, x1, y1);
        EXPECT_EQ(dc.currentX, x1);
        trial.expectLine(x0, y0, x1, y1, 0xC33C99);
        ASSERT_EQ(trial.surface.pixels, trial.expected.pixels)
            << "trial " << n << ": " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

// Lines with both ends on the surface, the common case, each drawn into the whole surface
// and into a band of rows (a clip row range that ends may leave), against the rule.
TEST_P(FarShapes, LinesOnTheSurfaceFollowTheLineRule) {
    const RasterOp rop = GetParam();
    std::mt19937 rng(17 + int(rop));
    for (int n = 0; n < 400; ++n) {
        Trial trial(rop, rng);
        DeviceContext& dc = trial.dc;
        const bool banded = n % 2 == 1;
        const int top = banded ? int(rng() % H) : 0;
        const int bottom = banded ? top + 1 + int(rng() % (H - top)) : H;
        setClipRows(dc, top, bottom);
        selectPen(dc, PenStyle::solid, 1, Rgb{0xC3, 0x3C, 0x99});
        // Short lines as well as long ones, and the four axis directions now and then.
        const int x0 = int(rng() % W), y0 = int(rng() % H);
        int x1 = int(rng() % W), y1 = int(rng() % H);
        if (n % 5 == 0) x1 = std::clamp(x0 + int(rng() % 7) - 3, 0, W - 1);
        if (n % 7 == 0) y1 = std::clamp(y0 + int(rng() % 7) - 3, 0, H - 1);
        if (n % 11 == 0) rng() % 2 ? void(x1 = x0) : void(y1 = y0);
        moveTo(dc, x0, y0);
        lineTo(dc, x1, y1);
        trial.expectLine(x0, y0, x1, y1, 0xC33C99, top, bottom);
        ASSERT_EQ(trial.surface.pixels, trial.expected.pixels)
            << "trial " << n << ": " << x0 << "," << y0 << " to " << x1 << "," << y1 << " rows "
            << top << ".." << bottom;
    }
}

// The inset procedure for one box, as written for the ellipse rule, in 128 bits, and the
// pixel set it gives; the boundary is every member with a left, right, upper or lower
// neighbour outside. Only the insets of rows that mirror to the surface's rows -1 .. H are
// kept, so that boxes far beyond 16 bits cost their procedure's run alone.
struct EllipseSet {
    long long l, t, w, h;
    std::map<long long, long long> inset; // by row of the lower half; unreached: (w - 1) / 2
    EllipseSet(long long l_, long long t_, long long w_, long long h_)
        : l(l_), t(t_), w(w_), h(h_) {
        auto keep = [&](long long y) {
            for (const long long i : {y, h - 1 - y})
                if (t + i >= -1 && t + i <= H) return true;
            return false;
        };
        const __int128 a = w - 1, b = h - 1;
        __int128 ex = 4 * b * b * (1 - a), ey = 4 * a * a * (1 + b % 2);
        __int128 err = ex + ey + a * a * (b % 2);
        long long x = 0, y = h / 2;
        if (keep(y)) inset[y] = 0;
        while (x <= w / 2 && y < h) {
            const __int128 e2 = 2 * err;
            if (e2 >= ex) x += 1, ex += 8 * b * b, err += ex;
            if (e2 <= ey) {
                y += 1, ey += 8 * a * a, err += ey;
                if (keep(y)) inset[y] = x;
            }
        }
    }
    bool contains(long long x, long long y) const {
        const long long i = y - t;
        if (i < 0 || i >= h) return false;
        const auto found = inset.find(i >= h / 2 ? i : h - 1 - i);
        const long long s = found == inset.end() ? (w - 1) / 2 : found->second;
        return x >= l + s && x <= l + w - 1 - s;
    }
    bool boundary(long long x, long long y) const {
        return contains(x, y) && (!contains(x - 1, y) || !contains(x + 1, y) ||
                                  !contains(x, y - 1) || !contains(x, y + 1));
    }
};

TEST_P(FarShapes, EllipsesFillTheirSetAndOutlineItsBoundary) {
    const RasterOp rop = GetParam();
    std::mt19937 rng(29 + int(rop));
    for (int n = 0; n < 300; ++n) {
        Trial trial(rop, rng);
        DeviceContext& dc = trial.dc;
        selectSolidBrush(dc, Rgb{0x12, 0xA0, 0x66});
        selectPen(dc, PenStyle::solid, 1, Rgb{0xE1, 0x05, 0x3C});
        // Boxes at least 3 x 3 that usually cross the surface, some of them huge; tall narrow
        // boxes, whose last rows the procedure does not reach, are left out.
        long long l, t, r, b;
        do {
            l = randomCoordinate(rng), t = randomCoordinate(rng);
            r = randomCoordinate(rng), b = randomCoordinate(rng);
            if (l > r) std::swap(l, r);
            if (t > b) std::swap(t, b);
        } while (r - l < 3 || b - t < 3 || (b - t) > 2 * (r - l));
        ellipse(dc, int(l), int(t), int(r), int(b));
        const EllipseSet set(l, t, r - l, b - t);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (set.contains(x, y)) trial.expect(x, y, 0x12A066);
                if (set.boundary(x, y)) trial.expect(x, y, 0xE1053C);
            }
        ASSERT_EQ(trial.surface.pixels, trial.expected.pixels)
            << "trial " << n << ": " << l << "," << t << " " << r << "," << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Rop, FarShapes,
                         testing::Values(RasterOp::copy, RasterOp::merge, RasterOp::mask),
                         [](const testing::TestParamInfo<RasterOp>& info) {
                             return std::string(info.param == RasterOp::copy    ? "copy"
                                                : info.param == RasterOp::merge ? "merge"
                                                                                : "mask");
                         });

// A W x H surface of random pixels, so that a pixel painted where it should not be shows.
Surface noiseSurface(int w, int h, std::mt19937& rng) {
    Surface surface;
    createSurface(surface, w, h);
    for (uint32_t& p : surface.pixels)
        p = rng() & 0xFFFFFF;
    return surface;
}

// Solid copies, whose rows between two edges take the inline store loops: every loop this
// processor runs against the interior rule, on a surface of odd width so that spans start at
// every alignment, from one pixel long to wider than the surface.
TEST(SolidPolygons, EveryRowStoreLoopFollowsTheInteriorRule) {
    const int w = 301, h = 45;
    const RowLoopsRestore restore;
    for (gdi::RowStores stores : everyRowStores) {
        if (!gdi::canRunRowStores(stores)) continue;
        gdi::rowStores = stores;
        std::mt19937 rng(29);
        for (int trial = 0; trial < 400; ++trial) {
            Surface surface = noiseSurface(w, h, rng);
            Surface expected = surface;
            DeviceContext dc;
            dc.target = &surface;
            selectPen(dc, PenStyle::null, 0, Rgb{});
            const Rgb colour{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
            selectSolidBrush(dc, colour);
            // Triangles and quads around the surface; every third a thin sliver.
            std::vector<int> xs, ys;
            std::vector<int16_t> xs16, ys16;
            const int cx = int(rng() % (w + 80)) - 40, cy = int(rng() % (h + 20)) - 10;
            const int reach = trial % 3 == 0 ? 12 : 400;
            for (int i = 0, n = 3 + int(rng() % 2); i < n; ++i) {
                xs.push_back(cx + int(rng() % reach) - reach / 2);
                ys.push_back(cy + int(rng() % 60) - 30);
                xs16.push_back(int16_t(xs.back())), ys16.push_back(int16_t(ys.back()));
            }
            polygon(dc, xs16.data(), ys16.data(), int(xs.size()));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (insidePolygon(xs, ys, x, y))
                        expected.pixels[size_t(y) * w + x] = packRgb(colour);
            ASSERT_EQ(surface.pixels, expected.pixels)
                << "store loops " << int(stores) << ", trial " << trial;
        }
    }
}

// Small outlines of 2 to 9 corners with both fills: the one that follows the two sides of a
// polygon monotone in y, and the general one. Both against the interior rule, for every
// raster operation, within random clip rows. Few distinct rows make flat tops, bottoms and
// steps common; random corners make most outlines non-convex or self-crossing, so those
// that are not monotone must be left to the general fill.
TEST(SolidPolygons, MonotoneAndGeneralFillsFollowTheInteriorRule) {
    const int w = 67, h = 41;
    const RowLoopsRestore restore;
    for (bool monotone : {true, false}) {
        gdi::monotonePath = monotone;
        std::mt19937 rng(31);
        for (int trial = 0; trial < 1500; ++trial) {
            Surface surface = noiseSurface(w, h, rng);
            const Surface before = surface;
            DeviceContext dc;
            dc.target = &surface;
            selectPen(dc, PenStyle::null, 0, Rgb{});
            const RasterOp rop = RasterOp(rng() % 3);
            setRop2(dc, rop);
            const Rgb colour{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
            selectSolidBrush(dc, colour);
            const int top = int(rng() % (h + 10)) - 5, bottom = top + int(rng() % (h + 10));
            setClipRows(dc, top, bottom);
            std::vector<int> xs, ys;
            std::vector<int16_t> xs16, ys16;
            const int rowsApart = trial % 4 == 0 ? 3 : 16, reach = trial % 3 == 0 ? 10 : 120;
            const int cx = int(rng() % (w + 40)) - 20, cy = int(rng() % (h + 20)) - 10;
            for (int i = 0, n = 2 + int(rng() % 8); i < n; ++i) {
                xs.push_back(cx + int(rng() % reach) - reach / 2);
                ys.push_back(cy + int(rng() % rowsApart - rowsApart / 2) * (48 / rowsApart));
                xs16.push_back(int16_t(xs.back())), ys16.push_back(int16_t(ys.back()));
            }
            polygon(dc, xs16.data(), ys16.data(), int(xs.size()));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t i = size_t(y) * w + x;
                    const uint32_t want = y >= top && y < bottom && insidePolygon(xs, ys, x, y)
                                              ? combine(rop, before.pixels[i], packRgb(colour))
                                              : before.pixels[i];
                    ASSERT_EQ(surface.pixels[i], want) << "monotone path " << monotone << ", trial "
                                                       << trial << ", at " << x << "," << y;
                }
        }
    }
}

// Small solid outlines under a cover mask that already holds scattered covered pixels, with
// every row store loop and both fills: each pixel inside, in the clip rows and not yet
// covered takes the colour and is covered; every other pixel and bit stays. Outlines of up
// to forty rows (several blocks of the short fill), some reaching far beyond the surface,
// convex, flat and self-crossing ones among them, within clip rows that often cut them.
TEST(SolidPolygons, UnderACoverMaskEveryLoopPaintsTheOpenInterior) {
    const int w = 131, h = 41;
    const RowLoopsRestore restore;
    for (gdi::RowStores stores : everyRowStores) {
        if (!gdi::canRunRowStores(stores)) continue;
        gdi::rowStores = stores;
        for (bool monotone : {true, false}) {
            gdi::monotonePath = monotone;
            std::mt19937 rng(37);
            for (int trial = 0; trial < 500; ++trial) {
                Surface surface = noiseSurface(w, h, rng);
                const Surface before = surface;
                CoverMask mask;
                sizeCoverMask(mask, w, h);
                for (uint64_t& word : mask.bits)
                    word = uint64_t(rng()) << 32 | rng();
                for (uint64_t& word : mask.bits)
                    word &= uint64_t(rng()) << 32 | rng(); // a quarter of the pixels covered
                const CoverMask maskBefore = mask;
                DeviceContext dc;
                dc.target = &surface, dc.cover = &mask;
                selectPen(dc, PenStyle::null, 0, Rgb{});
                const Rgb colour{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
                selectSolidBrush(dc, colour);
                std::vector<int> xs, ys;
                std::vector<int16_t> xs16, ys16;
                const int rows = trial % 4 == 0 ? 4 : trial % 4 == 1 ? 40 : 17;
                const int reach = trial % 5 == 0 ? 40000 : trial % 3 == 0 ? 12 : 150;
                const int cx = int(rng() % (w + 40)) - 20, cy = int(rng() % (h + 20)) - 10;
                // Clip rows anywhere, or cutting through the outline.
                const int top = trial % 3 ? int(rng() % (h + 10)) - 5 : cy - int(rng() % 8);
                const int bottom = trial % 3 ? top + int(rng() % (h + 10)) : cy + int(rng() % 8);
                setClipRows(dc, top, bottom);
                // Every second outline convex: corners at rising angles round an ellipse.
                const bool convex = trial % 2 == 0;
                double angle = 0;
                for (int i = 0, n = 2 + int(rng() % 8); i < n; ++i) {
                    angle += 6.28318 / n * (0.5 + double(rng() % 100) / 100);
                    xs.push_back(cx + (convex ? int(std::lround(std::cos(angle) * (reach / 2)))
                                              : int(rng() % reach) - reach / 2));
                    ys.push_back(cy + (convex ? int(std::lround(std::sin(angle) * (rows / 2)))
                                              : int(rng() % rows) - rows / 2));
                    xs16.push_back(int16_t(xs.back())), ys16.push_back(int16_t(ys.back()));
                }
                polygon(dc, xs16.data(), ys16.data(), int(xs.size()));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const size_t i = size_t(y) * w + x;
                        const size_t word = size_t(y) * size_t(mask.stride) + size_t(x / 64);
                        const uint64_t bit = uint64_t(1) << (x % 64);
                        const bool open = !(maskBefore.bits[word] & bit);
                        const bool paints =
                            open && y >= top && y < bottom && insidePolygon(xs, ys, x, y);
                        const uint32_t want = paints ? packRgb(colour) : before.pixels[i];
                        const bool covered = (mask.bits[word] & bit) != 0;
                        if (surface.pixels[i] == want && covered == (!open || paints)) continue;
                        FAIL() << "stores " << int(stores) << ", monotone path " << monotone
                               << ", trial " << trial << ", at " << x << "," << y << ": pixel "
                               << surface.pixels[i] << " against " << want << ", covered "
                               << covered;
                    }
            }
        }
    }
}

// Boxes beyond 16 bits, up to 2^22 pixels a side anywhere in the 32-bit range and crossing
// the surface, against the procedure run in 128 bits; tall narrow boxes included, whose last
// rows the procedure does not reach.
TEST(LargeEllipses, FollowTheProcedureBeyondSixteenBits) {
    std::mt19937 rng(43);
    for (int trial = 0; trial < 60; ++trial) {
        // Sides of any magnitude; every other box has both sides above 2^20.
        auto side = [&] {
            return 3 + rng() % (1u << (trial % 2 ? 20 + rng() % 3 : 2 + rng() % 21));
        };
        const long long w = side(), h = side();
        const long long l = -(w - 1) + (long long)(rng() % (w - 1 + W));
        const long long t = -(h - 1) + (long long)(rng() % (h - 1 + H));
        Surface surface;
        noisyBackground(surface, rng);
        Surface expected = surface;
        DeviceContext dc;
        dc.target = &surface;
        selectSolidBrush(dc, Rgb{0x12, 0xA0, 0x66});
        selectPen(dc, PenStyle::solid, 1, Rgb{0xE1, 0x05, 0x3C});
        ellipse(dc, int(l), int(t), int(l + w), int(t + h));
        const EllipseSet set(l, t, w, h);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (set.contains(x, y))
                    expected.pixels[size_t(y) * W + x] = set.boundary(x, y) ? 0xE1053C : 0x12A066;
        ASSERT_EQ(surface.pixels, expected.pixels)
            << "trial " << trial << ": " << l << "," << t << " " << w << "x" << h;
    }
}

// Boxes reaching to the ends of the 32-bit range: the curve lies far off the surface, so the
// surface shows the box itself, outlined along its visible edges.
TEST(LargeEllipses, WholeRangeBoxesShowTheirVisibleEdges) {
    const int lo = INT32_MIN, hi = INT32_MAX;
    const struct {
        int l, t, r, b;
    } cases[] = {{lo, lo, hi, hi}, {lo, 10, hi, hi}, {10, lo, hi, hi},
                 {lo, lo, 40, hi}, {lo, lo, hi, 20}, {lo, 0, hi, hi}};
    for (const auto& c : cases) {
        Surface surface;
        createSurface(surface, W, H);
        DeviceContext dc;
        dc.target = &surface;
        selectSolidBrush(dc, Rgb{0x12, 0xA0, 0x66});
        selectPen(dc, PenStyle::solid, 1, Rgb{0xE1, 0x05, 0x3C});
        ellipse(dc, c.l, c.t, c.r, c.b);
        for (long long y = 0; y < H; ++y)
            for (long long x = 0; x < W; ++x) {
                const bool inside = x >= c.l && x < c.r && y >= c.t && y < c.b;
                const bool edge = x == c.l || x == c.r - 1LL || y == c.t || y == c.b - 1LL;
                const uint32_t want = !inside ? 0 : edge ? 0xE1053C : 0x12A066;
                ASSERT_EQ(surface.pixels[size_t(y * W + x)], want)
                    << c.l << "," << c.t << " " << c.r << "," << c.b << " at " << x << "," << y;
            }
    }
}

TEST(BlockCopy, ClipsBothSurfacesAndSurvivesOverlap) {
    struct Case {
        int dx, dy, w, h, sx, sy;
    };
    const Case cases[] = {
        {0, 0, W, H, 0, 0},      {-5, -7, 30, 20, 3, 4},   {50, 40, 30, 30, 0, 0},
        {2, 3, 30, 20, -10, -6}, {10, 10, 80, 80, 40, 30}, {0, 0, 10, 10, 70, 0},
        {5, 6, 40, 30, 8, 9},    {8, 9, 40, 30, 5, 6},     {-32768, 0, 65535, 5, 0, 0},
    };
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        for (const bool same : {false, true}) {
            Surface dst, src;
            noisyBackground(dst, rng);
            noisyBackground(src, rng);
            Surface& from = same ? dst : src;
            const Surface original = from, dstBefore = dst;
            blockCopy(dst, c.dx, c.dy, c.w, c.h, from, c.sx, c.sy);
            Surface expected = dstBefore;
            for (long long y = 0; y < H; ++y)
                for (long long x = 0; x < W; ++x) {
                    const long long u = x - c.dx + c.sx, v = y - c.dy + c.sy;
                    if (x >= c.dx && x < (long long)c.dx + c.w && y >= c.dy &&
                        y < (long long)c.dy + c.h && u >= 0 && u < W && v >= 0 && v < H)
                        expected.pixels[size_t(y * W + x)] = original.pixels[size_t(v * W + u)];
                }
            EXPECT_EQ(dst.pixels, expected.pixels) << c.dx << "," << c.dy << " same " << same;
        }
    }
}

TEST(Capabilities, PaletteDisplayOnRequest) {
    platform::setReportedColours(256);
    EXPECT_EQ(platform::colourPlanes(), 1);
    EXPECT_EQ(platform::bitsPerPixel(), 8);
    platform::setReportedColours(1 << 24);
    EXPECT_EQ(platform::colourPlanes(), 1);
    EXPECT_EQ(platform::bitsPerPixel(), 24);
}

TEST(Capabilities, PaletteDisplayFromEnvironment) {
    ScopedEnv colours("QZSAVER_COLOURS", "256");
    platform::setReportedColours(0);
    EXPECT_EQ(platform::bitsPerPixel(), 8);
    ScopedEnv trueColour("QZSAVER_COLOURS", "65536");
    platform::setReportedColours(0);
    EXPECT_EQ(platform::bitsPerPixel(), 24);
}

int inkPixels(const std::string& face, int height, const std::string& text) {
    Surface s;
    createSurface(s, 200, 60);
    DeviceContext dc;
    dc.target = &s;
    setBkMode(dc, BkMode::transparent);
    setTextColor(dc, Rgb{255, 255, 255});
    const FontHandle font = createFont(face, height);
    selectFont(dc, font);
    textOut(dc, 2, 2, text);
    selectSystemFont(dc);
    deleteFont(font);
    return int(std::count(s.pixels.begin(), s.pixels.end(), 0xFFFFFFu));
}

TEST(Fonts, ArialIsServedWithoutWarningAndCachedBySize) {
    testing::internal::CaptureStderr();
    const FontHandle a = createFont("Arial", 13), b = createFont("ARIAL", 13);
    const FontHandle c = createFont("Arial", 34);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(a, 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Fonts, MissingFaceFallsBackWithOneWarning) {
    testing::internal::CaptureStderr();
    const int first = inkPixels("No Such Face Anywhere", 20, "Fallback");
    const int second = inkPixels("No Such Face Anywhere", 20, "Fallback");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_GT(first, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    EXPECT_NE(warnings.find("No Such Face Anywhere"), std::string::npos);
}

TEST(Fonts, TextFarOffTheSurfaceDrawsNothing) {
    for (const int x : {-32768, 32767, INT32_MIN / 2, INT32_MAX / 2}) {
        Surface s;
        createSurface(s, 40, 30);
        DeviceContext dc;
        dc.target = &s;
        const FontHandle font = createFont("Arial", 34);
        selectFont(dc, font);
        textOut(dc, x, 5, "Far away");
        textOut(dc, 5, x, "Far away");
        EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), 0u), 40 * 30) << x;
        deleteFont(font);
    }
}

// Ink that a glyph has above or below the cell (the accent of a capital at a small size) is
// not drawn: at every height, every painted pixel lies in the cell's rows.
TEST(Fonts, GlyphInkStaysInsideTheCell) {
    const std::string tall = "\xC0\xC5\xC7\xD1jgy\xFF|";
    for (int height = 2; height <= 34; ++height) {
        const FontHandle font = createFont("Arial", height);
        int boxWidth, cell;
        textExtent(font, tall, boxWidth, cell);
        Surface s;
        createSurface(s, 8 * boxWidth + 16, 3 * cell);
        DeviceContext dc;
        dc.target = &s;
        setBkMode(dc, BkMode::transparent);
        setTextColor(dc, Rgb{255, 255, 255});
        selectFont(dc, font);
        textOut(dc, 4, cell, tall);
        int inside = 0, outside = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.pixels[size_t(y) * s.width + x])
                    ++(y >= cell && y < 2 * cell ? inside : outside);
        EXPECT_GT(inside, 0) << "height " << height;
        EXPECT_EQ(outside, 0) << "height " << height;
        deleteFont(font);
    }
}

TEST(DrawingScript, ReportsTheFirstMalformedLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"clear 0 0 0\n", "line 1: drawing before size"},
        {"# c\nsize 4 4\n\npolygon 1 2 3\n", "line 4: odd number of coordinates"},
        {"size 4 4\r\npen solid 1 256 0 0\r\n", "line 2: '256' is out of range"},
        {"size 4 4\nbrush pattern 00 11 22 33 44 55 66 GG\n",
         "line 2: 'GG' is not a hexadecimal byte"},
        {"size 4 4\nrop xor\n", "line 2: unknown rop"},
        {"size 4 4\nsize 5 5\n", "line 2: a second size"},
        {"size 0 4\n", "line 1: '0' is out of range"},
        {"size 4 4\nellipse 1 2 3\n", "line 2: wrong number of fields"},
        {"size 4 4\nlineto 1 x\n", "line 2: 'x' is not a number"},
        {"# nothing\n", "no size command"},
    };
    for (const Case& c : cases) {
        Surface s;
        const ScriptResult r = runDrawingScript(c.script, s);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.error, c.error) << c.script;
    }
}

TEST(DrawingScript, PpmRoundTripAndBadFiles) {
    TempDir dir;
    Surface s, back;
    ASSERT_TRUE(runDrawingScript("size 5 3\nclear 1 2 3\n", s).ok);
    s.pixels[7] = 0xA1B2C3;
    ASSERT_TRUE(platform::writePpm(dir.path + "/a.ppm", s));
    EXPECT_EQ(dir.read("a.ppm").substr(0, 11), "P6\n5 3\n255\n");
    ASSERT_TRUE(platform::readPpm(dir.path + "/a.ppm", back));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.pixels, s.pixels);
    for (const char* bad : {"P5\n1 1\n255\nabc", "P6\n2 2\n255\nabc", "P6\n1 1\n65535\nabcdef",
                            "P6\n99999 99999\n255\nabc"})
        EXPECT_FALSE(platform::readPpm(dir.write("bad.ppm", bad), back)) << bad;
}

} // namespace
