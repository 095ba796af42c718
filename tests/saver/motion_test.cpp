// The view between frames: display preparation's view steps, movie keyframes, tumble.
#include "saver/motion.h"

#include "records/camera.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the arithmetic that moves the view from frame to frame, without drawing. Keyframe lines
// are parsed into nine values, a movie segment steps the global view from one key to the next, and
// tumble and prepareView change that same view by their own rules. For a movie the order is
// movieBegin, then per segment movieSegmentBegin, a movieFrameBegin and movieFrameEnd pair for
// each frame, and movieSegmentEnd. Since scene, view, display, keyframes and settings are globals
// that outlive a test, the tests reset what they rely on first.
void resetAll() {
    resetScene();
    resetView();
    resetDisplay();
    resetKeyframes();
    settings = Settings{};
}

void setOptionLines(std::initializer_list<const char*> lines) {
    resetKeyframes();
    for (const char* line : lines)
        keyframes.optionLines.push_back(line);
    // The count is stored apart from the list and has to agree with it; being 8 bits wide, it
    // holds at most 255 lines.
    keyframes.optionLineCount = uint8_t(lines.size());
}

TEST(Keyframes, PointerFieldsGiveGammaAndAlpha) {
    const double twoPi = 2 * pi;
    struct Case {
        const char* line;
        double gamma, alpha;
    } cases[] = {
        {"k,0,0,0,0,0,0,0,0,0,500,500", twoPi * 319 / 640, twoPi * 238 / 480},
        {"k,0,0,0,0,0,0,0,0,0,0,0", twoPi * 639 / 640, twoPi * 478 / 480},
        {"k,0,0,0,0,0,0,0,0,0,1000,1000", twoPi * -1 / 640, twoPi * -2 / 480},
        {"k,0,0,0,0,0,0,0,0,0,1500,-7", twoPi * -1 / 640, twoPi * 478 / 480},  // clamped
        {"k,0,0,0,0,0,0,0,0,0,500.9,x", twoPi * 319 / 640, twoPi * 478 / 480}, // rounded down
    };
    for (const Case& c : cases) {
        std::string caption;
        const KeyValues key = parseKeyframe(c.line, 640, 480, caption);
        EXPECT_DOUBLE_EQ(key.value[7], c.gamma) << c.line;
        EXPECT_DOUBLE_EQ(key.value[8], c.alpha) << c.line;
        EXPECT_EQ(caption, "k");
    }
    std::string caption;
    EXPECT_NEAR(parseKeyframe("k,0,0,0,0,0,0,0,0,0,500,500", 640, 480, caption).value[7], 3.1318,
                1e-4);
}

TEST(Keyframes, FieldsFillTheNineSlotsAndRepeatTheLast) {
    struct Case {
        const char* line;
        const char* caption;
        double values[7]; // shiftX, viewDistance, shiftZ, beta, zoom, nearDepth, perspective
    } cases[] = {
        {"Front,1,2,3,4,5,6,7,8,9", "Front", {1, 2, 3, 5, 7, 8, 9}},
        {"Short,10,20", "Short", {10, 20, 20, 20, 20, 20, 20}},
        {"42", "42", {42, 42, 42, 42, 42, 42, 42}}, // no comma: its own caption, every field
        {"Bad,abc,,7", "Bad", {0, 0, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        std::string caption;
        const KeyValues key = parseKeyframe(c.line, 640, 480, caption);
        EXPECT_EQ(caption, c.caption);
        for (int s = 0; s < 7; ++s)
            EXPECT_EQ(key.value[s], c.values[s]) << c.line << " slot " << s;
    }
}

TEST(Movie, SegmentsRunFiftyFramesFromKeyToKeyAndWrap) {
    resetAll();
    setOptionLines({"One,0,1000,0,0,0,0,10,0,100,500,500", "Two,50,2000,5,0,90,0,20,0,100,0,0"});
    MovieState movie;
    movieBegin(movie, 640, 480);
    EXPECT_EQ(movie.keyframeIndex, 2);

    EXPECT_EQ(movieSegmentBegin(movie, 640, 480), "One");
    EXPECT_EQ(view.viewDistance, 1000);
    EXPECT_EQ(view.zoom, 10);
    // The step is the difference between the keys over 50 frames: (2000 - 1000) / 50 = 20.
    EXPECT_EQ(movie.keyStep.value[1], 20);
    for (int frame = 1; frame <= movieSegmentFrames; ++frame) {
        movieFrameBegin();
        if (frame == 1) {
            // The radian angle is taken before movieFrameEnd adds the step, so the first frame
            // shows the starting key itself.
            EXPECT_EQ(view.betaRad, 0);
        }
        movieFrameEnd(movie);
    }
    EXPECT_NEAR(view.viewDistance, 2000, 1e-9);
    // Beta grows by 90 / 50 = 1.8 a frame, which a double cannot hold exactly, so the sum is
    // compared with a tolerance.
    EXPECT_NEAR(view.angleBeta, 90, 1e-9);
    movieSegmentEnd(movie);
    EXPECT_EQ(movie.keyframeIndex, 1); // after the last line, back to the first

    EXPECT_EQ(movieSegmentBegin(movie, 640, 480), "Two");
    EXPECT_EQ(view.viewDistance, 2000);
    // The state already holds the caption of the key being approached, while the call returned
    // that of the key it starts from.
    EXPECT_EQ(movie.keyframeCaption, "One");
    EXPECT_EQ(movie.keyStep.value[1], -20);
    movieSegmentEnd(movie);
    EXPECT_EQ(movie.keyframeIndex, 2);
}

TEST(Movie, AnglesAreNormalisedOncePerFrame) {
    const double twoPi = 2 * pi;
    struct Case {
        double alpha, beta, gamma;
        double alphaOut, betaOut, gammaOut;
    } cases[] = {
        {7, 370, -1, 7 - twoPi, 10, -1 + twoPi},
        {-0.5, -10, 6, -0.5 + twoPi, 350, 6},
        {20, 800, -20, 20 - twoPi, 440, -20 + twoPi}, // one correction only
    };
    for (const Case& c : cases) {
        resetView();
        view.alphaRad = c.alpha, view.angleBeta = c.beta, view.gammaRad = c.gamma;
        movieFrameBegin();
        EXPECT_DOUBLE_EQ(view.alphaRad, c.alphaOut);
        EXPECT_DOUBLE_EQ(view.angleBeta, c.betaOut);
        EXPECT_DOUBLE_EQ(view.gammaRad, c.gammaOut);
        EXPECT_DOUBLE_EQ(view.betaRad, c.betaOut * pi / 180);
    }
}

TEST(Tumble, DistanceTurnsAtTheKnownFrames) {
    resetAll();
    view.viewDistance = 1000;
    TumbleState tumble;
    tumbleBegin(tumble);
    std::vector<int> turns;
    bool nearing = true;
    for (int frame = 1; frame <= 500; ++frame) {
        tumbleStep(tumble);
        if (frame == 1) {
            EXPECT_DOUBLE_EQ(view.viewDistance, 980);
        }
        // The flag records each crossing once. The turns fit a factor of 0.98 per frame on the way
        // in and 1.02 on the way out: 1000 * 0.98^79 is about 203 and 1000 * 0.98^80 about 199, so
        // the first turn falls on frame 80.
        if (nearing && view.viewDistance < 200) turns.push_back(frame), nearing = false;
        if (!nearing && view.viewDistance > 3000) turns.push_back(frame), nearing = true;
        EXPECT_LE(view.alphaRad, 2 * pi);
        EXPECT_LE(view.gammaRad, 2 * pi);
    }
    EXPECT_EQ(turns, (std::vector<int>{80, 218, 353, 490}));
}

TEST(PrepareView, ViewStepsOfDisplayPreparation) {
    resetAll();
    scene.pointCount = 2;
    scene.elementCount = 1;
    // The counts are set first because the tables are sized from them; points are numbered from 1.
    allocateScene();
    scene.pointX[1] = -500, scene.pointY[1] = 20, scene.pointZ[1] = 3;
    scene.pointX[2] = 100, scene.pointY[2] = -40, scene.pointZ[2] = 0;
    scene.planeCount = 1;
    view.shiftX = 7, view.shiftZ = 9, view.angleGamma = 30;
    display.fitWidth = 640, display.fitHeight = 480;

    settings.settingsFlags = defaultSettingsFlags;
    prepareView();
    EXPECT_TRUE(display.darkBackground);
    EXPECT_TRUE(display.solidMode);
    EXPECT_EQ(display.lineColor, (Rgb{255, 255, 0}));
    // The shifts of 7 and 9 set above are discarded, while the gamma angle of 30 degrees is kept
    // and converted.
    EXPECT_EQ(view.shiftX, 0);
    EXPECT_EQ(view.shiftZ, 0);
    // Extent 600 x 60: scale min(640/600, 480/60) / 2, distance 100 * 10 / that, doubled.
    EXPECT_DOUBLE_EQ(view.viewDistance, 2 * (1000 / ((640.0 / 600) * 0.5)));
    EXPECT_EQ(display.maxAbsCoordinate, 500);
    EXPECT_EQ(display.labelSizeFactor, 1);
    EXPECT_EQ(view.alphaRad, 90 * pi / 180);
    EXPECT_EQ(view.betaRad, pi);
    EXPECT_EQ(view.gammaRad, 30 * pi / 180);

    settings.settingsFlags = defaultSettingsFlags & ~flagDarkBackground;
    scene.planeCount = 0;
    prepareView();
    EXPECT_FALSE(display.darkBackground);
    EXPECT_FALSE(display.solidMode);
    EXPECT_EQ(display.lineColor, (Rgb{0, 0, 0}));

    resetScene();
    prepareView();
    // With no points the largest coordinate is a small positive number instead of 0.
    EXPECT_EQ(display.maxAbsCoordinate, 0.001);
}

} // namespace
