// The saver on several monitors, run headless: the monitors beside the saver window's show
// the window's frame, fitted to their own size.
#include "saver/saver_run.h"

#include "platform/platform.h"
#include "raster/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

Surface capture(const SaverFolder& folder, const std::string& prefix, int frame) {
    char name[48];
    std::snprintf(name, sizeof name, "/capture/%sframe-%06d.png", prefix.c_str(), frame);
    Surface surface;
    EXPECT_TRUE(platform::readPng(folder.root.path + name, surface)) << name;
    return surface;
}

bool samePixels(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The box of the pixels that are not the background (the top-left pixel's colour).
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box drawnBox(const Surface& s) {
    Box box;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[size_t(y) * s.width + x] != s.pixels[0]) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

int capturedWithPrefix(const SaverFolder& folder, const std::string& prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root.path + "/capture"))
        if (entry.path().filename().string().rfind(prefix + "frame-", 0) == 0) ++count;
    return count;
}

} // namespace

// The 64 x 64 screen gives a 64 x 44 saver window. A monitor of that size shows its frames
// byte for byte; one of twice the size shows them twice as large; the saver window's frames
// are those of a run on one monitor.
TEST(ExtraOutputs, ShowTheSaverWindowsFrameFittedToTheirSize) {
    for (const char* scene : {"cube.qzl", "movie.qzl"}) {
        SaverFolder folder;
        folder.scene("DEMO.QZL", scene);
        const SaverRun alone = folder.run("", {{"QZSAVER_MAX_FRAMES", "12"}});
        std::vector<Surface> windowFrames;
        for (int f = 1; f <= 12; ++f)
            windowFrames.push_back(capture(folder, "", f));

        const SaverRun run = folder.run(
            "", {{"QZSAVER_MAX_FRAMES", "12"}, {"QZSAVER_SCREEN", "64x64,64x44,128x88,40x90"}});
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.frames, alone.frames); // a movie plays its segment to the end
        EXPECT_EQ(run.captions, alone.captions);
        for (int f = 1; f <= 12; ++f) {
            SCOPED_TRACE(std::string(scene) + " frame " + std::to_string(f));
            const Surface& window = windowFrames[size_t(f - 1)];
            EXPECT_TRUE(samePixels(capture(folder, "", f), window));
            EXPECT_TRUE(samePixels(capture(folder, "output1-", f), window));

            const Surface twice = capture(folder, "output2-", f);
            ASSERT_EQ(twice.width, 128);
            ASSERT_EQ(twice.height, 88);
            const Box small = drawnBox(window), large = drawnBox(twice);
            ASSERT_GE(small.right, 0);
            EXPECT_NEAR(large.left, 2 * small.left, 2);
            EXPECT_NEAR(large.right, 2 * small.right, 2);
            EXPECT_NEAR(large.top, 2 * small.top, 2);
            EXPECT_NEAR(large.bottom, 2 * small.bottom, 2);

            const Surface tall = capture(folder, "output3-", f);
            EXPECT_EQ(tall.width, 40);
            EXPECT_EQ(tall.height, 90);
        }
    }
}

// Monitors that come and go while the saver runs: each frame is drawn for the monitors there
// are at that frame, at their size at that frame.
TEST(ExtraOutputs, FollowMonitorsThatComeAndGo) {
    SaverFolder folder;
    folder.scene("DEMO.QZL", "cube.qzl");
    const SaverRun run = folder.run(
        "at 1 outputs 24x24\nat 3 outputs 24x24,16x16\nat 5 outputs 48x20\nat 7 outputs\n",
        {{"QZSAVER_MAX_FRAMES", "9"}});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.frames, 9);
    EXPECT_EQ(capturedWithPrefix(folder, "output1-"), 6); // frames 2 to 7
    EXPECT_EQ(capturedWithPrefix(folder, "output2-"), 2); // frames 4 and 5
    EXPECT_EQ(capture(folder, "output1-", 2).width, 24);
    EXPECT_EQ(capture(folder, "output1-", 4).width, 24);
    EXPECT_EQ(capture(folder, "output2-", 5).height, 16);
    EXPECT_EQ(capture(folder, "output1-", 6).width, 48);
    EXPECT_EQ(capture(folder, "output1-", 7).height, 20);
}

// A monitor added beside one that is already drawn: the first goes on showing new frames
// (its surface moved in memory as the second one's was made).
TEST(ExtraOutputs, AMonitorAddedBesideAnotherLeavesItsFramesGoingOn) {
    SaverFolder folder;
    folder.scene("DEMO.QZL", "cube.qzl");
    const SaverRun run = folder.run("at 1 outputs 32x32\nat 3 outputs 32x32,24x24\n",
                                    {{"QZSAVER_MAX_FRAMES", "6"}});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(capturedWithPrefix(folder, "output2-"), 3); // frames 4 to 6
    for (int f = 4; f < 6; ++f)
        EXPECT_FALSE(samePixels(capture(folder, "output1-", f), capture(folder, "output1-", f + 1)))
            << "frame " << f;
}
