// The saver as a whole, run headless: demo file, playlist, exit rules, messages.
#include "saver/saver_run.h"

#include "raster/gdi.h"
#include "platform/platform.h"
#include "support/parameter_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

const std::string presents = "Qorvel Show Screen Saver presents: ";

int scenesShown(const SaverRun& run) {
    return int(std::count_if(run.captions.begin(), run.captions.end(),
                             [](const std::string& c) { return c.rfind(presents, 0) == 0; }));
}

} // namespace

TEST(SaverMode, DemoFileRunsWithoutTimeLimitUntilTheUserActs) {
    const struct {
        const char* script;
        int frames;
    } cases[] = {
        {"at 100 key\n", 100},
        {"at 100 move -1 0\n", 100},
        {"at 100 button-down\n", 100},
        {"at 100 move 1 1\n", 150}, // the parked pointer cannot move further: the limit ends it
    };
    SaverFolder folder;
    folder.scene("Demo.qzl", "cube.qzl");
    folder.scene("OTHER.QZL", "cube.qzl");
    for (const auto& c : cases) {
        // A virtual second per frame: 100 frames are far beyond the playlist's 30 seconds.
        const SaverRun run =
            folder.run(c.script, {{"QZSAVER_FRAME_MS", "1000"}, {"QZSAVER_MAX_FRAMES", "150"}});
        EXPECT_EQ(run.exitCode, 0) << c.script;
        EXPECT_EQ(run.frames, c.frames) << c.script;
        EXPECT_EQ(run.captions, std::vector<std::string>{presents + folder.scenes + "DEMO.QZL"})
            << c.script;
    }
}

TEST(SaverMode, OneFileFolderReplaysItsFileAfterThirtySeconds) {
    SaverFolder folder;
    folder.scene("CUBE.QZL", "cube.qzl");
    // At one virtual second per frame a scene ends at frame 31, the first past 30 s: frame 62
    // is the last of the second run, frame 63 the first of the third.
    for (const auto& [frames, scenes] : {std::pair{62, 2}, std::pair{63, 3}}) {
        const SaverRun run = folder.run(
            "", {{"QZSAVER_FRAME_MS", "1000"}, {"QZSAVER_MAX_FRAMES", std::to_string(frames)}});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.frames, frames);
        EXPECT_EQ(run.captions, std::vector<std::string>(scenes, presents + "CUBE.QZL"));
    }
    // The maximised window's client area: the 64 x 64 screen less its caption bar.
    Surface first;
    ASSERT_TRUE(platform::readPng(folder.root.path + "/capture/frame-000001.png", first));
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 44);
}

TEST(SaverMode, KeyOrButtonEndsOnlyTheSceneAndMoveEndsTheSaver) {
    const struct {
        const char* script;
        int frames;
        int scenes;
    } cases[] = {
        {"at 7 move -1 0\n", 7, 1},
        {"at 7 move 0 -1\n", 7, 1},
        {"at 5 key\nat 9 move -1 0\n", 9, 2},
        {"at 5 button-down\nat 9 move -1 0\n", 9, 2},
        // A button still held sends no further message: the next scene keeps running.
        {"at 5 button-down\nat 6 button-up\nat 8 key\nat 12 move -1 -1\n", 12, 3},
    };
    SaverFolder folder;
    folder.scene("A.QZL", "cube.qzl");
    folder.scene("B.QZL", "cube.qzl");
    for (const auto& c : cases) {
        const SaverRun run = folder.run(c.script);
        EXPECT_EQ(run.exitCode, 0) << c.script;
        EXPECT_EQ(run.frames, c.frames) << c.script;
        EXPECT_EQ(scenesShown(run), c.scenes) << c.script;
    }
}

TEST(SaverMode, WithoutSceneFilesShowsTheGermanMessageAndEnds) {
    SaverFolder folder;
    // The parameter file is read only before a scene, so its English flag does not count.
    folder.root.write("cwd/3d_ini.dat", defaultParameterFile(0x16A));
    const SaverRun run = folder.run("");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.messages,
              std::vector<std::string>{"QZdemo! Meldung: Weder Datei 'DEMO.QZL' noch alternative "
                                       "QZL-Dateien im Pfad \"" +
                                       folder.scenes + "\" gefunden."});
    EXPECT_TRUE(run.captions.empty());
    EXPECT_EQ(run.frames, 0);
}

TEST(SaverMode, SecondSearchLooksInTheMarkerFilesParentFolder) {
    SaverFolder folder;
    folder.scene("CUBE.QZL", "cube.qzl");
    folder.marker(folder.scenes + "NEW\r\n"); // first search: NEW*.QZL finds nothing
    SaverRun run = folder.run("at 3 move -1 0\n");
    EXPECT_EQ(run.captions, std::vector<std::string>{presents + "CUBE.QZL"});

    // Nothing in the parent either: the message names the folder searched last.
    std::filesystem::create_directories(folder.root.path + "/empty");
    folder.marker(folder.root.path + "/empty/NEW\r\n");
    run = folder.run("");
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_NE(run.messages[0].find("\"" + folder.root.path + "/empty/\""), std::string::npos)
        << run.messages[0];
}

TEST(SaverMode, SubDirectoryNamedLikeASceneShowsTheBuiltInObject) {
    SaverFolder folder;
    std::filesystem::create_directories(folder.scenes + "OLD.QZL");
    const SaverRun run = folder.run("at 2 move -1 0\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.captions, std::vector<std::string>{presents + "OLD.QZL"});
    EXPECT_EQ(run.frames, 2);
    // The built-in object's lines are drawn in the line colour on black.
    Surface frame;
    ASSERT_TRUE(platform::readPng(folder.root.path + "/capture/frame-000002.png", frame));
    EXPECT_GT(std::count(frame.pixels.begin(), frame.pixels.end(), 0xFFFF00u), 10);
}

TEST(SaverMode, MovieTestsTheExitRulesOnlyBetweenSegments) {
    const struct {
        const char* script;
        const char* frameMs;
        const char* maxFrames;
        int frames;
        int scenes;
    } cases[] = {
        {"at 7 move -1 0\n", "20", "5000", 50, 1},
        {"at 57 move 0 -1\n", "20", "5000", 100, 1},
        // Messages taken inside a segment are not looked at: a key's three messages at
        // frames 20 to 22, a button-down at frame 50; the limit at 120 ends at frame 150.
        {"at 20 key\n", "20", "120", 150, 1},
        {"at 50 button-down\n", "20", "120", 150, 1},
        // The pump between segments takes the key's character message.
        {"at 50 key\n", "20", "120", 150, 2},
        // Past 30 s at frame 31, the scene still plays its segment to frame 50.
        {"", "1000", "60", 100, 2},
    };
    SaverFolder folder;
    folder.scene("MOVIE.QZL", "movie.qzl");
    for (const auto& c : cases) {
        const SaverRun run = folder.run(
            c.script, {{"QZSAVER_FRAME_MS", c.frameMs}, {"QZSAVER_MAX_FRAMES", c.maxFrames}});
        EXPECT_EQ(run.exitCode, 0) << c.script;
        EXPECT_EQ(run.frames, c.frames) << c.script << " " << c.frameMs;
        EXPECT_EQ(scenesShown(run), c.scenes) << c.script << " " << c.frameMs;
    }
    // Each segment shows the caption of the keyframe it starts from; two lines alternate.
    const SaverRun run = folder.run("at 107 move -1 0\n");
    EXPECT_EQ(run.captions,
              (std::vector<std::string>{presents + "MOVIE.QZL", "Front", "Side", "Front"}));
}

TEST(SaverMode, ProgressWindowSpeaksTheLanguageOfTheParameterFile) {
    const struct {
        int flags;
        const char* dialog;
        std::vector<std::string> progress;
    } cases[] = {
        {0x17A,
         "dialog: 8 Lade QZL-Datei: CUBE.QZL 170 166 300 147",
         {"Laden...", "Elemente z\xC3\xA4hlen.\\nBitte warten...", "Syntax analysieren..."}},
        {0x16A,
         "dialog: 8 Load QZL-File: CUBE.QZL 170 166 300 147",
         {"Loading...", "Counting elements.\\nPlease wait...", "Parsing syntax..."}},
    };
    SaverFolder folder;
    folder.scene("CUBE.QZL", "cube.qzl");
    for (const auto& c : cases) {
        folder.root.write("cwd/3d_ini.dat", defaultParameterFile(c.flags));
        const SaverRun run = folder.run(
            "at 1 move -1 0\n", {{"QZSAVER_SCREEN", "640x480"}, {"QZSAVER_DUMP_DIALOG", "1"}});
        EXPECT_NE(run.log.find(c.dialog), std::string::npos) << run.log;
        EXPECT_EQ(run.progress, c.progress);
        EXPECT_EQ(run.captions, std::vector<std::string>{presents + "CUBE.QZL"});
    }
}

// Instances on neighbouring monitors, started together (the same seed): each scene of the
// one is another file than the other's at the same time.
TEST(SaverMode, NeighbouringMonitorsShowDifferentScenesAtTheSameTime) {
    SaverFolder folder;
    for (const char* name : {"A.QZL", "B.QZL", "C.QZL"})
        folder.scene(name, "cube.qzl");
    std::string script;
    for (int frame = 2; frame <= 20; frame += 2)
        script += "at " + std::to_string(frame) + " key\n";
    std::vector<std::vector<std::string>> shown;
    for (const char* monitor : {"0", "1", "2"}) {
        const SaverRun run =
            folder.run(script, {{"QZSAVER_MONITOR", monitor}, {"QZSAVER_MAX_FRAMES", "21"}});
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_EQ(run.captions.size(), 11u) << run.log;
        shown.push_back(run.captions);
    }
    EXPECT_GT(std::set<std::string>(shown[0].begin(), shown[0].end()).size(), 1u)
        << "always the same scene";
    for (size_t i = 0; i < shown[0].size(); ++i) {
        SCOPED_TRACE("scene " + std::to_string(i + 1));
        EXPECT_NE(shown[0][i], shown[1][i]);
        EXPECT_NE(shown[1][i], shown[2][i]);
        EXPECT_NE(shown[0][i], shown[2][i]);
    }
}
