// Scene preparation: which files count as scene files, and the playlist's directory search.
#include "saver/saver_mode.h"

#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "saver/display_prep.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

TEST(Playlist, AcceptsByFirstLineOrName) {
    const struct {
        const char* path;
        const char* firstLine;
        bool accepted;
    } cases[] = {
        {"/s/HOUSE.QZL", "", true},
        {"/s/house.qzl", "", true}, // the ending in any case, as the search finds it
        {"/s/NOTES.TXT", "", true},
        {"/s/notes.Txt", "", true},
        {"/s/README", "", true}, // no "." at all
        {"/s/x.dat", "  BEGINOBJECT,House  ", true},
        {"/s/x.dat", "BEGIN", true},
        {"/s/x.dat", "begin", false},
        {"/s/x.dat", "REM BEGIN", false},
        {"/s/x.dat", "\tBEGIN", false}, // only blanks are trimmed
        {"/s.d/README", "", false},     // the dot may stand anywhere in the path
        {"/s/a.QZ", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptedAsScene(c.path, c.firstLine), c.accepted) << c.path << " " << c.firstLine;
}

TEST(Playlist, ListsFilesAndDirectoriesUpToAHundred) {
    TempDir dir;
    resetPlaylist();
    for (int i = 0; i < 105; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%03d.QZL", i);
        dir.write(name, "x");
    }
    dir.write("sub.qzl/inner", "x");
    dir.write(".HIDDEN.QZL", "x");
    dir.write("OTHER.TXT", "x");
    EXPECT_EQ(listSceneFiles(dir.path + "/*.QZL"), 100);
    ASSERT_EQ(playlist.sceneFiles.size(), 101u);
    EXPECT_EQ(playlist.sceneFiles[1], "S000.QZL");
    EXPECT_EQ(playlist.sceneFiles[100], "S099.QZL");

    TempDir small;
    small.write("b.QZL", "x");
    small.write("OLD.QZL/inner", "x");
    EXPECT_EQ(listSceneFiles(small.path + "/*.QZL"), 2);
    EXPECT_EQ(playlist.sceneFiles, (std::vector<std::string>{"", "OLD.QZL", "b.QZL"}));
}

TEST(Playlist, PrepareSceneKeepsTheSceneWhenNoFileCanBeLoaded) {
    TempDir dir;
    ChangeDir cd(dir.path); // no parameter file: the defaults
    ScopedEnv windowsDirectory("QZSAVER_WINDIR", dir.path + "/win");
    resetScene();
    resetDisplay();
    resetKeyframes();
    const std::string cube = std::string(QZ_TEST_DATA) + "/saver/cube.qzl";
    dir.write("OLD.QZL/inner", "x");
    dir.write("notes.dat", "REM not a scene\r\n");
    dir.write("EMPTY.QZL", "");
    testing::internal::CaptureStderr();

    // Nothing loaded yet: a directory, a missing or a refused file gives the built-in object.
    for (const char* name : {"OLD.QZL", "GONE.QZL", "notes.dat"}) {
        resetScene();
        prepareScene(dir.path + "/" + name);
        EXPECT_EQ(scene.pointCount, 53) << name;
    }
    EXPECT_EQ(display.fitWidth, 640); // the screen: no saver window has been shown
    EXPECT_EQ(display.fitHeight, 480);

    prepareScene(cube);
    ASSERT_EQ(scene.pointCount, 8);
    for (const char* name : {"OLD.QZL", "GONE.QZL", "notes.dat"}) {
        prepareScene(dir.path + "/" + name);
        EXPECT_EQ(scene.pointCount, 8) << name;
    }
    // An empty file is accepted by its name and read: no statements, the built-in object.
    prepareScene(dir.path + "/EMPTY.QZL");
    EXPECT_EQ(scene.pointCount, 53);

    // After a saver window has closed, the surface size is that window's client area.
    prepareDisplay();
    EXPECT_EQ(saverSurface.offscreen.width, 640);
    EXPECT_EQ(saverSurface.offscreen.height, 460);
    closeDisplay();
    prepareScene(cube);
    EXPECT_EQ(display.fitWidth, 640);
    EXPECT_EQ(display.fitHeight, 460);
    testing::internal::GetCapturedStderr();
}
