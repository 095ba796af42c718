// qzl render: golden frames of the saver's animation, frame numbering and arguments.
//
// The golden PNGs, label glyphs included, are compared pixel for pixel. To make them anew
// after a deliberate change of the picture, run this test program with QZ_UPDATE_GOLDEN=1 and
// look at the new images.
#include "platform/platform.h"
#include "raster/gdi.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the built qzl program through the shell in a temporary folder and judges it by exit code,
// log text and the PNGs it leaves there. Tests pass their arguments to render(), load the pictures
// with readFrame() and compare pixels, either with stored images or with another run's. Where two
// runs must agree, a further picture must differ, so that a program ignoring the argument under
// test cannot pass. QZ_UPDATE_GOLDEN switches the golden test from comparing to writing.
const std::string data = QZ_TEST_DATA;
const std::string qzl = std::string(QZ_BINARY_DIR) + "/qzl";

// Runs qzl render with ARGS in DIR (as the current directory); returns the exit code.
int render(const TempDir& dir, const std::string& args) {
    // ARGS goes in unquoted, so the shell splits it into words and callers put their own single
    // quotes around paths. Each run truncates log.txt, so reading it afterwards shows the latest
    // run alone.
    const std::string command =
        "cd '" + dir.path + "' && '" + qzl + "' render " + args + " >log.txt 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. A shell ended by a signal gives -1,
    // which no case expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Surface readFrame(const std::string& path) {
    Surface s;
    // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void; after a
    // failure the test goes on with S as readPng left it.
    EXPECT_TRUE(platform::readPng(path, s)) << path;
    return s;
}

TEST(QzlRender, FramesMatchTheGoldenImages) {
    struct Case {
        const char* golden;
        std::string args;
        int code = 0;
    } cases[] = {
        {"builtin-wireframe", "missing.qzl --size 320x240 --frame 12", 1}, // drawn, but fails
        {"vase-shaded", "'" + data + "/render/vase.qzl' --size 320x240 --frame 3"},
        {"vase-palette", "'" + data + "/render/vase.qzl' --size 320x240 --frame 3 --colours 256"},
        {"labels", "'" + data + "/render/labels.qzl' --size 320x240 --settings '" + data +
                       "/render/labels_ini.dat'"},
        // Drawn in bands by several threads: the same images.
        {"vase-shaded", "'" + data + "/render/vase.qzl' --size 320x240 --frame 3 --threads 3"},
        {"vase-palette",
         "'" + data + "/render/vase.qzl' --size 320x240 --frame 3 --colours 256 --threads 8"},
        {"labels", "'" + data + "/render/labels.qzl' --size 320x240 --threads 2 --settings '" +
                       data + "/render/labels_ini.dat'"},
        {"builtin-wireframe", "missing.qzl --size 320x240 --frame 12 --threads 5", 1},
    };
    const bool update = std::getenv("QZ_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        // A fresh folder for each case: no frame.png of an earlier case can stand in for one that
        // was not written, and missing.qzl really is missing.
        TempDir dir;
        ASSERT_EQ(render(dir, c.args + " -o frame.png"), c.code) << dir.read("log.txt");
        const std::string golden = data + "/golden/" + c.golden + ".png";
        if (update) {
            // Cases sharing a golden name write it in turn, so vase-shaded ends up holding the
            // picture drawn with --threads 3.
            ASSERT_TRUE(platform::writePng(golden, readFrame(dir.path + "/frame.png")));
            continue;
        }
        const Surface frame = readFrame(dir.path + "/frame.png");
        const Surface expected = readFrame(golden);
        EXPECT_EQ(frame.width, expected.width) << c.golden;
        EXPECT_EQ(frame.height, expected.height) << c.golden;
        EXPECT_TRUE(frame.pixels == expected.pixels) << c.golden << " differs from its golden";
    }
}

TEST(QzlRender, ARangeGivesTheSameFramesAsSingleFrames) {
    TempDir dir;
    const std::string vase = "'" + data + "/render/vase.qzl' --size 160x120 ";
    ASSERT_EQ(render(dir, vase + "--frames 2-4 -o run.png"), 0) << dir.read("log.txt");
    ASSERT_EQ(render(dir, vase + "--frame 4 -o single.png"), 0);
    // Files of a range are numbered by frame, not by position in the range: 2-4 gives run-0002 to
    // run-0004, so run-0001 must not exist.
    EXPECT_FALSE(std::ifstream(dir.path + "/run-0001.png").good());
    EXPECT_TRUE(std::ifstream(dir.path + "/run-0002.png").good());
    EXPECT_TRUE(readFrame(dir.path + "/run-0004.png").pixels ==
                readFrame(dir.path + "/single.png").pixels);
    EXPECT_FALSE(readFrame(dir.path + "/run-0003.png").pixels ==
                 readFrame(dir.path + "/single.png").pixels);
}

TEST(QzlRender, MovieFrameOneShowsTheFirstKeyframeAndFrame51TheSecond) {
    TempDir dir;
    const std::string body = "BEGINOBJECT,Wire\r\nBEGINPLOT\r\na,-20,-10,0\r\nb,20,-10,0\r\n"
                             "c,0,25,5\r\nENDPLOT\r\nBEGINLINE\r\nt,4,1,2,3,1\r\nENDLINE\r\n"
                             "ENDOBJECT\r\n";
    const std::string one = "One,0,400,0,0,30,0,10,0,100,500,500\r\n";
    const std::string two = "Two,5,300,-5,0,120,0,12,0,100,300,700\r\n";
    // The same scene with its keyframes swapped: ba.qzl begins with Two, so its frame 1 is the
    // reference picture for the second keyframe of ab.qzl.
    dir.write("ab.qzl", "OPTIONS\r\n" + one + two + "ENDOPTIONS\r\n" + body);
    dir.write("ba.qzl", "OPTIONS\r\n" + two + one + "ENDOPTIONS\r\n" + body);
    ASSERT_EQ(render(dir, "ab.qzl --size 160x120 --frame 51 -o ab51.png"), 0);
    ASSERT_EQ(render(dir, "ba.qzl --size 160x120 --frame 1 -o ba1.png"), 0);
    ASSERT_EQ(render(dir, "ab.qzl --size 160x120 --frame 1 -o ab1.png"), 0);
    const Surface ab51 = readFrame(dir.path + "/ab51.png");
    EXPECT_TRUE(ab51.pixels == readFrame(dir.path + "/ba1.png").pixels);
    EXPECT_FALSE(ab51.pixels == readFrame(dir.path + "/ab1.png").pixels);
}

TEST(QzlRender, SettingsComeFromTheOptionThenTheCurrentFolder) {
    TempDir dir;
    const std::string labels = "'" + data + "/render/labels.qzl' --size 160x120 ";
    ASSERT_EQ(render(dir, labels + "--settings '" + data + "/render/labels_ini.dat' -o a.png"), 0);
    // render() makes DIR the current folder, so this copy is picked up under the name 3d_ini.dat
    // without --settings.
    std::filesystem::copy_file(data + "/render/labels_ini.dat", dir.path + "/3d_ini.dat",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(render(dir, labels + "-o b.png"), 0);
    std::filesystem::remove(dir.path + "/3d_ini.dat");
    ASSERT_EQ(render(dir, labels + "-o c.png"), 0); // the defaults: zoom 10, no labels
    const Surface a = readFrame(dir.path + "/a.png");
    EXPECT_TRUE(a.pixels == readFrame(dir.path + "/b.png").pixels);
    EXPECT_FALSE(a.pixels == readFrame(dir.path + "/c.png").pixels);
}

TEST(QzlRender, BadArgumentsAndFilesAreReported) {
    TempDir dir;
    dir.write("empty.qzl", "");
    dir.write("notes.dat", "hello\r\nworld\r\n");
    // Code 2 is for refused arguments, 1 for a file that fails. a.qzl is never created, so a 2
    // also shows that bad arguments win over the missing scene, which alone gives 1.
    struct Case {
        std::string args;
        int code;
    } cases[] = {
        {"", 2},
        {"a.qzl --size 0x10", 2},
        {"a.qzl --size 640", 2},
        {"a.qzl --frame 0", 2},
        {"a.qzl --frames 5-3", 2},
        {"a.qzl --threads 0", 2},
        {"a.qzl --threads 2x", 2},
        {"a.qzl --frame 2 --frames 3-4", 2},
        {"a.qzl --colours 16", 2},
        {"a.qzl b.qzl", 2},
        {"a.qzl --bogus", 2},
        {"a.qzl --settings none.dat", 1},
        {"empty.qzl -o e.png", 0}, // judged as the saver does: accepted, nothing in it
        {"notes.dat -o n.png", 0}, // not a scene file: the built-in object
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(dir, c.args), c.code) << c.args;
    // The log holds the last run of the loop, so the notes.dat case has to stay at the end of the
    // table.
    EXPECT_NE(dir.read("log.txt").find("not a scene file"), std::string::npos);
    // A missing scene file: the built-in object is written, with a note, and the command fails.
    EXPECT_EQ(render(dir, "missing.qzl -o m.png"), 1);
    EXPECT_TRUE(std::ifstream(dir.path + "/m.png").good());
    EXPECT_NE(dir.read("log.txt").find("missing.qzl: no such file"), std::string::npos);
    // /dev/zero exists but has no end, so it must be recognised as a device rather than read
    // through.
    EXPECT_EQ(render(dir, "/dev/zero -o z.png"), 1);
    EXPECT_NE(dir.read("log.txt").find("/dev/zero: a device, not a file"), std::string::npos);
}

} // namespace
