// Elements drawn nearest first under the cover mask give the frames of drawing them farthest
// first, byte for byte, on one thread and in bands: a swept torus through its tumble, random
// scenes (planes without a shade of their own, line elements, discs under the elements,
// highlights, palette patterns) and the samples.
#include "render/frame.h"
#include "render/pool.h"
#include "render/renderer.h"

#include "fixture.h"
#include "platform/platform.h"
#include "saver/motion.h"
#include "scene/loader.h"
#include "support/pixel_difference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Restores the render options, the thread count and the reported colours after a test.
struct Restore {
    int threads = renderThreads;
    ~Restore() {
        resetRenderOptions();
        renderThreads = threads;
        platform::setReportedColours(0);
    }
};

// Draws the current view farthest first and nearest first with THREADS threads, from the same
// carried plane shade: the frames and the shades they leave must be equal. Returns whether
// the frame was one the nearest-first drawing takes.
bool expectSameBothWays(int threads, int width, int height, const std::string& what) {
    renderThreads = threads;
    const double shadeBefore = shading.planeShade;
    Canvas back(width, height), front(width, height);
    renderOptions.frontToBack = false;
    renderScene(back.dc);
    const double shadeBack = shading.planeShade;
    shading.planeShade = shadeBefore;
    renderOptions.frontToBack = true;
    renderOptions.nearestFirstFrom = 0; // small scenes too
    renderScene(front.dc);
    EXPECT_EQ(shading.planeShade, shadeBack) << what;
    const PixelDifference d = pixelDifference(back.surface, front.surface);
    EXPECT_EQ(d.count, 0u) << what << ": first at x " << d.firstX << " y " << d.firstY;
    return frontToBackFits(front.dc);
}

// Prepares the view for a W x H surface with FLAGS, as the saver does before a scene.
void startView(uint32_t flags, int width, int height, TumbleState& tumble) {
    settings.settingsFlags = flags;
    settings.highlightName = flags & flagCombine ? "" : "door";
    display.fitWidth = int16_t(width), display.fitHeight = int16_t(height);
    prepareView();
    tumbleBegin(tumble);
}

// A torus swept about the y axis: STEPS rings of RING points, each joined to the next by
// four-cornered planes, in the order a sweep makes them.
void sweptTorus(int steps, int ring) {
    startScene(steps * ring + 1, steps * ring);
    for (int j = 0; j < steps; ++j)
        for (int k = 0; k < ring; ++k) {
            const double a = 2 * pi * j / steps, b = 2 * pi * k / ring, r = 60 + 25 * std::cos(b);
            addPoint(r * std::cos(a), 25 * std::sin(b), r * std::sin(a));
        }
    for (int j = 0; j < steps; ++j)
        for (int k = 0; k < ring; ++k) {
            const int a = j * ring + k + 1, b = j * ring + (k + 1) % ring + 1;
            const int c = ((j + 1) % steps) * ring + (k + 1) % ring + 1;
            const int d = ((j + 1) % steps) * ring + k + 1;
            addElement(true, Rgb{200, uint8_t(100 + k % 100), 60}, {a, b, c, d, a},
                       k % 37 == 0 ? "door" : "");
        }
}

// Random planes of three to six corners: some with two corners equal (no shade of their own:
// the shade before them carries over), some with discs at their corners, a few far outside
// the guard window, some named "door"; with LINES, about one element in eight drawn as lines.
void randomScene(std::mt19937& rng, int planes, bool discs, bool lines) {
    startScene(6 * planes + 1, planes);
    auto coordinate = [&](double span) { return double(int(rng() % 2001) - 1000) * span / 1000; };
    for (int k = 0; k < planes; ++k) {
        std::vector<int> corners;
        for (int i = 0, n = 3 + int(rng() % 4); i < n; ++i) {
            const double span = rng() % 40 == 0 ? 20000 : 100;
            const double radius = discs && rng() % 12 == 0 ? double(rng() % 4) : 0;
            corners.push_back(
                addPoint(coordinate(span), coordinate(span), coordinate(span), radius));
        }
        if (rng() % 6 == 0) corners[1] = corners[0];
        corners.push_back(corners[0]);
        const bool plane = !lines || rng() % 8 != 0;
        const int e = addElement(plane, Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}, {},
                                 rng() % 10 == 0 ? "front door" : "wall");
        int slot = 0;
        for (int p : corners)
            elementPoint(e, ++slot) = int16_t(p);
        scene.elementPointCount[e] = int16_t(slot);
    }
}

const uint32_t solidFlags[] = {
    flagDarkBackground | flagSolid | flagShading | flagPoints, // the saver's default
    flagSolid | flagShading | flagPoints,
    flagDarkBackground | flagSolid,
    flagDarkBackground | flagSolid | flagShading | flagPoints | flagLabels,
    flagSolid | flagShading | flagCombine, // combined: farthest first either way
};

// Frames 1 .. FRAMES of the tumble of the scene in the tables, every STEP-th compared with
// one thread and with THREADS; returns how many took the nearest-first drawing.
int compareTumble(uint32_t flags, int width, int height, int frames, int step, int threads,
                  const std::string& what) {
    TumbleState tumble;
    startView(flags, width, height, tumble);
    int taken = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        tumbleStep(tumble);
        if (frame % step != 1) continue;
        const std::string at =
            what + " flags " + std::to_string(flags) + " frame " + std::to_string(frame);
        for (int n : {1, threads})
            taken += expectSameBothWays(n, width, height, at + " threads " + std::to_string(n));
    }
    return taken;
}

TEST(FrontToBack, SweptTorusThroughItsTumble) {
    const Restore restore;
    const struct {
        int steps, ring, width, height, threads;
    } cases[] = {{60, 40, 320, 240, 3}, {90, 50, 641, 479, 8}, {24, 16, 97, 61, 2}};
    for (const auto& c : cases)
        for (const int colours : {1 << 24, 256}) {
            platform::setReportedColours(colours);
            sweptTorus(c.steps, c.ring);
            const int taken = compareTumble(solidFlags[0], c.width, c.height, 300, 37, c.threads,
                                            "torus " + std::to_string(c.width) + " colours " +
                                                std::to_string(colours));
            EXPECT_EQ(taken, 2 * 9);
        }
}

TEST(FrontToBack, RandomScenes) {
    const Restore restore;
    std::mt19937 rng(20270102);
    for (const uint32_t flags : solidFlags)
        for (const int colours : {1 << 24, 256})
            for (const bool discs : {false, true})
                for (const bool lines : {false, true}) {
                    platform::setReportedColours(colours);
                    randomScene(rng, 400, discs, lines);
                    const int taken = compareTumble(flags, 200, 150, 120, 29, 4,
                                                    "random colours " + std::to_string(colours) +
                                                        " discs " + std::to_string(discs) +
                                                        " lines " + std::to_string(lines));
                    EXPECT_EQ(taken > 0, !(flags & flagCombine)) << flags;
                }
}

TEST(FrontToBack, Samples) {
    const Restore restore;
    for (const char* name : {"HOUSE", "GOBLET", "GLOBE", "ORION", "LOGO", "COPIES"}) {
        resetLoadState();
        setDefaultSettings();
        setFitSize(320, 240);
        loadScene(std::string(QZ_SOURCE_DIR) + "/samples/" + name + ".QZL");
        for (const uint32_t flags : {solidFlags[0], solidFlags[1], solidFlags[3]})
            // Scenes without planes are drawn as wireframes.
            EXPECT_EQ(compareTumble(flags, 320, 240, 200, 41, 3, name) > 0, scene.planeCount > 0)
                << name;
    }
}

} // namespace
