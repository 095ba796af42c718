// Frames drawn in horizontal bands by several threads are the frames of one thread, byte for
// byte; and a context clipped to a band paints exactly that band of the unclipped drawing.
#include "render/bands.h"
#include "render/pool.h"
#include "render/renderer.h"

#include "fixture.h"
#include "platform/platform.h"
#include "saver/motion.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Sets renderThreads for one test and restores it.
struct Threads {
    int saved = renderThreads;
    explicit Threads(int n) { renderThreads = n; }
    ~Threads() { renderThreads = saved; }
    void use(int n) { renderThreads = n; }
};

// A random scene: planes of three to nine corners (some with two corners equal, so that their
// shade cannot be computed and the shade before them carries over), line elements, discs,
// points far outside the guard window, a few labels, some names holding "door".
void randomScene(std::mt19937& rng, int planes, int lines, bool labels) {
    startScene(std::min(6 * (planes + lines) + 1, 32767), planes + lines); // 16-bit counts
    auto coordinate = [&](double span) { return double(int(rng() % 2001) - 1000) * span / 1000; };
    auto colour = [&] { return Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}; };
    auto corner = [&] {
        const bool far = rng() % 40 == 0;
        const double span = far ? 20000 : 100;
        const double radius = rng() % 12 == 0 ? double(rng() % 4) : 0;
        std::string name;
        if (labels && rng() % 30 == 0) name = rng() % 2 ? "[TEXT/255/255/0/Sun]" : "[TEXT/z]";
        return addPoint(coordinate(span), coordinate(span), coordinate(span), radius, name);
    };
    for (int k = 0; k < planes + lines; ++k) {
        const bool plane = k < planes ? rng() % 8 != 0 : false;
        const int n = plane ? 3 + int(rng() % 7) : 2 + int(rng() % 4);
        std::vector<int> list;
        for (int i = 0; i < n; ++i)
            list.push_back(corner());
        if (plane && rng() % 6 == 0) list[1] = list[0];
        if (plane) list.push_back(list[0]);
        const int e = ++scene.elementCount;
        ensureElement(e);
        scene.elementIsPlane[e] = plane;
        scene.elementColor[e] = colour();
        scene.elementNames[e] = rng() % 10 == 0 ? "front door" : "wall";
        int slot = 0;
        for (int p : list)
            elementPoint(e, ++slot) = int16_t(p);
        scene.elementPointCount[e] = int16_t(slot);
        if (plane) ++scene.planeCount;
    }
}

// Prepares the view for a W x H surface with FLAGS, as the saver does before a scene.
void startView(uint32_t flags, int width, int height, TumbleState& tumble) {
    settings.settingsFlags = flags;
    settings.highlightName = flags & flagCombine ? "door" : "";
    display.fitWidth = int16_t(width), display.fitHeight = int16_t(height);
    prepareView();
    tumbleBegin(tumble);
}

// Draws the current view once with one thread and once with THREADS, from the same carried
// plane shade; both frames and the shades they leave must be equal.
void expectSameFrame(int threads, int width, int height, const std::string& what) {
    Threads count(1);
    const double shadeBefore = shading.planeShade;
    Canvas one(width, height), many(width, height);
    renderScene(one.dc);
    const double shadeOne = shading.planeShade;
    shading.planeShade = shadeBefore;
    count.use(threads);
    renderScene(many.dc);
    ASSERT_EQ(shading.planeShade, shadeOne) << what;
    const PixelDifference d = pixelDifference(one.surface, many.surface);
    ASSERT_EQ(d.count, 0u) << what << ": first at x " << d.firstX << " y " << d.firstY;
}

const uint32_t flagSets[] = {
    flagDarkBackground | flagSolid | flagShading | flagPoints, // the saver's default
    flagSolid | flagShading | flagPoints,
    flagDarkBackground | flagSolid | flagShading | flagCombine,
    flagSolid | flagShading | flagCombine | flagPoints,
    flagDarkBackground | flagSolid,
    flagDarkBackground | flagPoints, // wireframe
    flagPoints | flagCombine,        // wireframe, light
    flagDarkBackground | flagSolid | flagShading | flagPoints | flagLabels,
};

TEST(Bands, RandomScenesDrawAsOnOneThread) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {7, 3}, {33, 17}, {320, 240}, {641, 479}, {1921, 1081}};
    std::mt19937 rng(20261220);
    int caseNumber = 0;
    for (const auto& size : sizes)
        for (const uint32_t flags : flagSets)
            for (const int colours : {1 << 24, 256}) {
                ++caseNumber;
                const bool large = size.width > 1000;
                if (large && caseNumber % 3 != 0) continue; // a third of the big ones
                randomScene(rng, large ? 3000 : 300, large ? 300 : 60, flags & flagLabels);
                platform::setReportedColours(colours);
                TumbleState tumble;
                startView(flags, size.width, size.height, tumble);
                // Frames from the start and deep into the tumble.
                for (int frame = 1; frame <= 120; ++frame) {
                    tumbleStep(tumble);
                    if (frame % 23 != 1) continue;
                    const int threads = 2 + (caseNumber + frame) % 7;
                    expectSameFrame(threads, size.width, size.height,
                                    std::to_string(size.width) + "x" + std::to_string(size.height) +
                                        " flags " + std::to_string(flags) + " colours " +
                                        std::to_string(colours) + " frame " +
                                        std::to_string(frame) + " threads " +
                                        std::to_string(threads));
                }
            }
    platform::setReportedColours(0);
}

// The paths of processors without the widest vector instructions give the same frames.
TEST(Bands, NarrowVectorPathsDrawAsOnOneThread) {
    struct Narrow {
        Narrow() { bandsUseWideVectors(false); }
        ~Narrow() { bandsUseWideVectors(true); }
    } narrow;
    std::mt19937 rng(31);
    for (const uint32_t flags : {flagSets[0], flagSets[5]})
        for (const int height : {241, 1081}) {
            randomScene(rng, 2000, 200, false);
            TumbleState tumble;
            startView(flags, 1921, height, tumble);
            for (int frame = 1; frame <= 60; ++frame) {
                tumbleStep(tumble);
                if (frame % 20 == 0)
                    expectSameFrame(4, 1921, height,
                                    "flags " + std::to_string(flags) + " height " +
                                        std::to_string(height) + " frame " + std::to_string(frame));
            }
        }
}

// A large scene at 3840 x 2160, late in the tumble, with the most threads; then smaller
// scenes, drawn with what the large one left in the per-frame tables.
TEST(Bands, LargeSceneAt4KThenSmallerScenes) {
    std::mt19937 rng(7);
    randomScene(rng, 5000, 400, false);
    platform::setReportedColours(1 << 24);
    TumbleState tumble;
    startView(flagDarkBackground | flagSolid | flagShading | flagPoints, 3840, 2160, tumble);
    for (int frame = 1; frame <= 240; ++frame) {
        tumbleStep(tumble);
        if (frame == 1 || frame == 240)
            expectSameFrame(8, 3840, 2160, "frame " + std::to_string(frame));
    }
    for (int planes : {900, 40}) {
        randomScene(rng, planes, planes / 10, false);
        startView(flagDarkBackground | flagSolid | flagShading, 640, 480, tumble);
        for (int frame = 1; frame <= 30; ++frame)
            tumbleStep(tumble);
        expectSameFrame(4, 640, 480, std::to_string(planes) + " planes after the large scene");
    }
    platform::setReportedColours(0);
}

// Every drawing call clipped to a band paints what the unclipped call paints in those rows,
// and nothing in the others: polygons (large coordinates too), lines, ellipses, text, clear,
// with all three raster operations and a pattern brush.
TEST(Bands, ClipRowsCutTheUnclippedDrawing) {
    const int width = 97, height = 61;
    std::mt19937 rng(99);
    auto any = [&](int span) { return int(rng() % (2 * span + 1)) - span; };
    const FontHandle font = createFont("Arial", 13);
    for (int trial = 0; trial < 200; ++trial) {
        Canvas whole(width, height), band(width, height);
        const uint32_t seed = rng();
        const int top = any(70), bottom = top + int(rng() % 40);
        auto draw = [&](DeviceContext& dc) {
            std::mt19937 shapes(seed);
            auto coordinate = [&](int span) { return int(shapes() % (2 * span + 1)) - span; };
            for (int k = 0; k < 12; ++k) {
                setRop2(dc, RasterOp(shapes() % 3));
                const Rgb c{uint8_t(shapes()), uint8_t(shapes()), uint8_t(shapes())};
                if (shapes() % 2)
                    selectPen(dc, PenStyle::solid, 1, c);
                else
                    selectPen(dc, PenStyle::null, 0, c);
                const uint8_t pattern[8] = {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55};
                if (shapes() % 2)
                    selectPatternBrush(dc, pattern);
                else
                    selectSolidBrush(dc, Rgb{c.b, c.r, c.g});
                setTextColor(dc, Rgb{c.g, c.b, c.r});
                const int span = shapes() % 5 == 0 ? 32767 : 120;
                int16_t xs[6], ys[6];
                for (int i = 0; i < 6; ++i)
                    xs[i] = int16_t(coordinate(span)), ys[i] = int16_t(coordinate(span));
                switch (shapes() % 5) {
                case 0:
                case 1:
                    polygon(dc, xs, ys, 3 + int(shapes() % 4));
                    break;
                case 2:
                    moveTo(dc, xs[0], ys[0]);
                    lineTo(dc, xs[1], ys[1]);
                    break;
                case 3:
                    ellipse(dc, coordinate(120), coordinate(90), coordinate(120), coordinate(90));
                    break;
                case 4:
                    selectFont(dc, font);
                    setBkMode(dc, shapes() % 2 ? BkMode::opaque : BkMode::transparent);
                    textOut(dc, coordinate(60), coordinate(40), "Band 42");
                    break;
                }
            }
        };
        clearSurface(whole.dc, Rgb{20, 40, 60});
        clearSurface(band.dc, Rgb{20, 40, 60});
        draw(whole.dc);
        setClipRows(band.dc, top, bottom);
        draw(band.dc);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside = y >= top && y < bottom;
                const Rgb expected = inside ? whole.at(x, y) : Rgb{20, 40, 60};
                ASSERT_EQ(packRgb(band.at(x, y)), packRgb(expected))
                    << "trial " << trial << " rows " << top << ".." << bottom << " at " << x << ", "
                    << y;
            }
    }
}

} // namespace
