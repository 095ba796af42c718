// loadScene end to end: progress texts, OPTIONS extraction, the failure trap, the mend.
#include "support/scenefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Puts small scene texts through the whole loader and reads the outcome from the global records,
// such as scene, keyframes, settings, display and loadOutcome. These records outlive a single
// load, so tests that run several independent files call resetLoaderState before each one, while
// others load twice on purpose to see what stays. The triangle, three points and one plane with an
// extent of 10 x 10, is the known good scene: it stands for a previous scene, or it surrounds an
// OPTIONS block to show which statements were still read.
const std::string triangle =
    qzl({"BEGINOBJECT,Tri", "BEGINPLOT", "A,0,0,0", "B,10,0,0", "C,0,10,0", "ENDPLOT", "BEGINPLANE",
         "F,255,0,0,3,1,2,3", "ENDPLANE", "ENDOBJECT"});

// Turns the language bit off, so that the progress texts come out in English; a test that wants
// German sets the bit again in its own body. SetUp overrides the one in CleanLoad and must call it
// first, or that preparation would not run.
class Loader : public CleanLoad {
  protected:
    void SetUp() override {
        CleanLoad::SetUp();
        settings.settingsFlags = defaultSettingsFlags & ~flagGerman;
    }
};

// Recognises the fallback scene by its point count, its element count and its first element name.
// It appears both after a fault and after a file with nothing to draw, so callers check
// loadOutcome.failed separately to tell the two apart. A change to the built-in object must be
// repeated in these three values.
bool isBuiltInObject() {
    return scene.pointCount == 53 && scene.elementCount == 22 && scene.elementNames[1] == "Rahmen";
}

TEST_F(Loader, ShowsTheStepsInTheProgressWindow) {
    // The bare file name, without its folder, is expected in the caption, which is why this scene
    // gets a name of its own.
    SceneFile small(triangle, "SMALL.QZL");
    small.load();
    const std::vector<std::string> expected = {
        "caption: Load QZL-File: SMALL.QZL", "text: Loading...",
        "text: Counting elements.\r\nPlease wait...", "text: Parsing syntax..."};
    EXPECT_EQ(progressLog, expected);

    // 30000 bytes is still a small file, 30001 a big one.
    std::string text = triangle + "REM ";
    // Fills the file to exactly 30000 bytes: the padding is what remains after the text so far and
    // the two bytes of the line end. The x characters belong to a REM line, so they add no
    // elements. One leading space then makes the 30001 bytes of the second case.
    text += std::string(30000 - text.size() - 2, 'x') + "\r\n";
    for (const auto& [bytes, message] :
         {std::pair{text, "text: Counting elements.\r\nPlease wait..."},
          std::pair{" " + text, "text: Counting elements.\r\nBig file.\r\nPlease wait..."}}) {
        // The log grows from load to load, so it is emptied to make index 2 the counting message
        // of this load. The size is asserted first because the index would otherwise be out of
        // range.
        progressLog.clear();
        loadText(bytes);
        ASSERT_EQ(progressLog.size(), 4u);
        EXPECT_EQ(progressLog[2], message);
        EXPECT_EQ(scene.pointCount, 3);
    }
}

TEST_F(Loader, ProgressTextsFollowTheLanguageBit) {
    settings.settingsFlags |= flagGerman;
    SceneFile(triangle, "HOUSE.QZL").load();
    const std::vector<std::string> expected = {
        "caption: Lade QZL-Datei: HOUSE.QZL", "text: Laden...",
        "text: Elemente zählen.\r\nBitte warten...", "text: Syntax analysieren..."};
    EXPECT_EQ(progressLog, expected);
}

// The four lines of the block give three keyframe lines: FIND is taken out and supplies the
// highlight name, and the empty line counts like the others. Lines are numbered from 1, so the
// vector has one slot more than the count, 4 for 3.
TEST_F(Loader, OptionsBlockGivesKeyframesAndHighlight) {
    loadText(qzl({"OPTIONS", "one,1", "", "FIND,Roof", "three,3", "ENDOPTIONS"}) + triangle);
    EXPECT_EQ(keyframes.optionLineCount, 3);
    ASSERT_EQ(keyframes.optionLines.size(), 4u);
    EXPECT_EQ(keyframes.optionLines[1], "one,1");
    EXPECT_EQ(keyframes.optionLines[2], "");
    EXPECT_EQ(keyframes.optionLines[3], "three,3");
    EXPECT_EQ(settings.highlightName, "Roof");
    EXPECT_EQ(scene.pointCount, 3); // the statement pass skipped the block

    // A file without a block: no keyframes, the highlight stays.
    loadText(triangle);
    // The count must go back to 0 here, or the keyframes of the previous file would play in a
    // scene that has none.
    EXPECT_EQ(keyframes.optionLineCount, 0);
    EXPECT_EQ(settings.highlightName, "Roof");
}

// Without an opening OPTIONS, the lines after ENDOPTIONS are taken as the block. The final "tail"
// has no line end and is not counted, which leaves two lines.
TEST_F(Loader, EndOptionsAloneStartsABlock) {
    loadText(triangle + qzl({"ENDOPTIONS", "a,1", "b,2"}) + "tail");
    EXPECT_EQ(keyframes.optionLineCount, 2);
    EXPECT_EQ(keyframes.optionLines[2], "b,2");
}

// The limit applies to lines read, before FIND is taken out: 255 lines less the one FIND leave
// 254. Line k1 lands in slot 1, k3 moves up to slot 2, and so k255 ends in slot 254. Lines k256 to
// k300 are dropped without a fault.
TEST_F(Loader, OptionsBlockKeepsItsFirst255Lines) {
    std::string block = "OPTIONS\r\n";
    for (int k = 1; k <= 300; ++k)
        block += (k == 2 ? "FIND,x" : "k" + std::to_string(k)) + "\r\n";
    loadText(block + "ENDOPTIONS\r\n" + triangle);
    EXPECT_EQ(keyframes.optionLineCount, 254);
    EXPECT_EQ(keyframes.optionLines[254], "k255");
    EXPECT_EQ(settings.highlightName, "x");
}

// The block swallows the six lines after OPTIONS, statements included. Point Z is therefore a
// keyframe line and not a fourth point, and the count stays at the triangle's 3.
TEST_F(Loader, OptionsWithoutEndSkipTheRestOfTheText) {
    loadText(triangle + qzl({"OPTIONS", "a,1", "BEGINOBJECT,Late", "BEGINPLOT", "Z,1,1,1",
                             "ENDPLOT", "ENDOBJECT"}));
    EXPECT_FALSE(loadOutcome.failed);
    EXPECT_EQ(scene.pointCount, 3);
    EXPECT_EQ(keyframes.optionLineCount, 6);
}

// One plane is enough to switch solid mode on. The file text is released after the load, so the
// first chunk is empty, whereas the object name stays in the reader even after ENDOBJECT.
TEST_F(Loader, SuccessfulLoadKeepsTheSceneAndItsPath) {
    SceneFile file(triangle);
    file.load();
    EXPECT_FALSE(loadOutcome.failed);
    EXPECT_EQ(sceneFilePath, file.path);
    EXPECT_TRUE(display.solidMode);
    EXPECT_EQ(scene.planeCount, 1);
    EXPECT_TRUE(textStore.fileChunks[1].empty());
    EXPECT_EQ(reader.objectName, "Tri");
}

// Each fault must leave the built-in object and neither the half-read file nor the triangle loaded
// before it. The expected texts also pin down where a fault is noticed: the two files with step 0
// differ just in letter case, yet the lower-case statement is not counted and so fails with a
// message of its own.
TEST_F(Loader, FaultsAbandonTheFileForTheBuiltInObject) {
    // The figures are chosen to pass one limit each. 20000 copies of two points ask for about
    // 40000 points, more than 32767. Scaling 1e300 by 1e300 gives 1e600, and the extent from
    // -1e308 to 1e308 is 2e308; both lie beyond the largest double, about 1.8e308, although the
    // coordinates in the files can be read.
    const struct {
        const char* what;
        std::string text;
        const char* fault;
    } cases[] = {
        {"centre of an empty object", qzl({"BEGINOBJECT,E", "=CENTER", "ENDOBJECT"}),
         "division by zero"},
        {"step 0",
         qzl({"BEGINOBJECT,R", "BEGINPLOT", "A,1,0,0", "ENDPLOT", "=BETA ROTATE,0,360,0",
              "ENDOBJECT"}),
         "division by zero"},
        {"step 0 uncounted",
         qzl({"BEGINOBJECT,R", "BEGINPLOT", "A,1,0,0", "ENDPLOT", "=beta rotate,0,360,0",
              "ENDOBJECT"}),
         "rotation step of 0"},
        {"square root of a negative distance", qzl({"BEGINPLOT,ASTRO", "S,1,0,-4", "ENDPLOT"}),
         "square root of a negative number"},
        {"integer out of range",
         qzl({"BEGINPLOT", "A,0,0,0", "ENDPLOT", "BEGINLINE", "L,2,1e10,1", "ENDLINE"}),
         "integer out of range"},
        {"number too large", qzl({"BEGINPLOT", "A,1e400,0,0", "ENDPLOT"}), "number too large"},
        {"overflow to infinity",
         qzl({"BEGINPLOT", "A,1e300,0,0", "ENDPLOT", "BEGINLINE", "L,2,1,1", "ENDLINE",
              "=SCALE,1e300,1,1"}),
         "arithmetic overflow"},
        {"point past 32767",
         qzl({"BEGINOBJECT,C", "BEGINPLOT", "A,0,0,0", "B,1,0,0", "ENDPLOT", "BEGINCOPY,20000",
              "ENDCOPY", "ENDOBJECT"}),
         "count passes 32767"},
        {"point number below 1",
         qzl({"BEGINPLOT,-5", "ENDPLOT", "BEGINPLOT", "A,1,1,1", "ENDPLOT"}),
         "point number below 1"},
        {"extent past the double range",
         qzl({"BEGINPLOT", "A,1e308,0,0", "B,-1e308,0,0", "ENDPLOT", "BEGINLINE", "L,2,1,2",
              "ENDLINE"}),
         "arithmetic overflow"},
        {"first rotation step overflows",
         qzl({"BEGINOBJECT,R", "BEGINPLOT", "A,1,0,0", "ENDPLOT", "BEGINLINE", "L,2,1,1", "ENDLINE",
              "=GAMMA ROTATE,1e308,0,1e308", "ENDOBJECT"}),
         "arithmetic overflow"},
    };
    // The reset clears the failure of the previous case, so that each outcome belongs to its own
    // file.
    for (const auto& c : cases) {
        resetLoaderState();
        loadText(triangle); // a previous scene that the fault must replace
        loadText(c.text);
        EXPECT_TRUE(loadOutcome.failed) << c.what;
        EXPECT_EQ(loadOutcome.fault, c.fault) << c.what;
        EXPECT_TRUE(isBuiltInObject()) << c.what;
        EXPECT_TRUE(textStore.fileChunks[1].empty()) << c.what;
    }
}

// Counts are kept in 16 bits and wrap by 65536 without a fault: 40000 becomes -25536, and twice
// -20000 is -40000, which becomes 25536. These files must go on loading, so a stricter range check
// in this path would change the result.
TEST_F(Loader, SixteenBitFiguresWrapAndTheFileLoads) {
    const struct {
        const char* what;
        std::string text;
        int points, elements, maxSlots;
    } cases[] = {
        // The counted slot figure 40000 wraps to -25536 (raised to 38); so does the element's
        // own count, and the clean-up deletes the element.
        {"point count 40000 on a line",
         qzl({"BEGINOBJECT,W", "BEGINPLOT", "A,0,0,0", "B,1,0,0", "ENDPLOT", "BEGINLINE",
              "x,40000,1,2", "y,2,1,2", "ENDLINE", "ENDOBJECT"}),
         2, 1, 38},
        // Counted as 2 x 20000 points, read as 20000 (the first block takes the second as data).
        {"counted points past 32767",
         qzl({"BEGINOBJECT,C", "BEGINPLOT,20000", "ENDPLOT", "BEGINPLOT,20000", "ENDPLOT",
              "BEGINLINE", "L,2,1,2", "ENDLINE", "ENDOBJECT"}),
         20000, 0, 38},
        // A drag of -20000 points and one element: 2 - 20000 elements, drawn as nothing.
        {"drag of a negative point count",
         qzl({"BEGINOBJECT,A", "BEGINPLOT,-20000", "ENDPLOT", "BEGINLINE", "l1,2,1,2", "ENDLINE",
              "=DRAG,1,1,1", "ENDOBJECT"}),
         25536, 0, 38},
        // A plane of 32767 open slots: its closing slot number wraps below 1 and is not written.
        {"open plane of 32767 points",
         qzl({"BEGINOBJECT,P", "BEGINPLOT", "A,0,0,0", "B,1,0,0", "C,0,1,0", "ENDPLOT",
              "BEGINPLANE", "F,1,2,3,32767,1,2", "G,1,2,3,3,1,2,3", "ENDPLANE", "ENDOBJECT"}),
         3, 1, 32767},
    };
    for (const auto& c : cases) {
        resetLoaderState();
        loadText(c.text);
        EXPECT_FALSE(loadOutcome.failed) << c.what << ": " << loadOutcome.fault;
        // An element count of 0 in the table marks a file that ends as the built-in object. Its
        // points and maxSlots cannot be compared, because the scene that had those figures has
        // been replaced.
        if (c.elements == 0) {
            EXPECT_TRUE(isBuiltInObject()) << c.what; // the counted figures drew nothing
            continue;
        }
        EXPECT_EQ(scene.pointCount, c.points) << c.what;
        EXPECT_EQ(scene.elementCount, c.elements) << c.what;
        EXPECT_EQ(scene.maxElementPoints, c.maxSlots) << c.what;
    }
}

TEST_F(Loader, PlaneCountWrapsAndTheSceneIsNotSolid) {
    // 32768 planes, all on element 1: each block of -1 takes the element count back.
    std::string text =
        qzl({"BEGINOBJECT,P", "BEGINPLOT", "A,0,0,0", "B,1,0,0", "C,0,1,0", "ENDPLOT"});
    const std::string plane = qzl({"BEGINPLANE,1", "F,1,2,3,3,1,2,3", "ENDPLANE"});
    // The loop writes 32767 planes and the line after it one more, 32768 in total, which wraps to
    // -32768. A block with -1 lowers the element count but not the plane count, so element 1 is
    // filled again and again while the planes add up. Solid mode then stays off, although element
    // 1 is a plane.
    for (int k = 1; k < 32768; ++k)
        text += plane + qzl({"BEGINPLANE,-1", "ENDPLANE"});
    loadText(text + plane + qzl({"ENDOBJECT"}));
    EXPECT_FALSE(loadOutcome.failed) << loadOutcome.fault;
    EXPECT_EQ(scene.planeCount, -32768);
    EXPECT_EQ(scene.elementCount, 1);
    EXPECT_TRUE(scene.elementIsPlane[1]);
    EXPECT_FALSE(display.solidMode);
}

TEST_F(Loader, SlotsFollowWhatTheSceneHolds) {
    // A 9-point profile of 8 lines swept in 3600 steps: 32400 points, 28809 elements, 9
    // meridians of 3601 slots. One plane of 31999 points next to 3000 short lines.
    std::string profile = "BEGINOBJECT,Vase\r\nBEGINPLOT\r\n";
    for (int k = 1; k <= 9; ++k)
        profile += "p" + std::to_string(k) + "," + std::to_string(10 + k % 3) + ",0," +
                   std::to_string(k) + "\r\n";
    profile += "ENDPLOT\r\nBEGINLINE\r\n";
    for (int k = 1; k <= 8; ++k)
        profile += "l," + std::to_string(2) + "," + std::to_string(k) + "," +
                   std::to_string(k + 1) + "\r\n";
    profile += qzl({"ENDLINE", "=GAMMA ROTATE,0,360,0.1", "ENDOBJECT"});
    std::string refs;
    // The references cycle through points 1, 2 and 3, so a plane of 31999 points needs just three
    // points in the scene.
    for (int k = 0; k < 31999; ++k)
        refs += "," + std::to_string(k % 3 + 1);
    std::string longPlane =
        qzl({"BEGINOBJECT,M", "BEGINPLOT", "A,0,0,0", "B,1,0,0", "C,0,1,0", "ENDPLOT", "BEGINPLANE",
             "F,1,2,3,31999" + refs, "ENDPLANE", "BEGINLINE"});
    for (int k = 0; k < 3000; ++k)
        longPlane += "l,2,1,2\r\n";
    longPlane += qzl({"ENDLINE", "ENDOBJECT"});
    const struct {
        const char* what;
        std::string text;
        int points, elements, longest;
    } cases[] = {
        {"fine sweep", profile, 32400, 28809, 3601},
        {"one long plane", longPlane, 3, 3001, 31999},
    };
    for (const auto& c : cases) {
        resetLoaderState();
        loadText(c.text);
        ASSERT_FALSE(loadOutcome.failed) << c.what << ": " << loadOutcome.fault;
        EXPECT_EQ(scene.pointCount, c.points) << c.what;
        EXPECT_EQ(scene.elementCount, c.elements) << c.what;
        int longest = 0;
        // Element numbers start at 1 and run up to and including the count.
        for (int e = 1; e <= scene.elementCount; ++e)
            longest = std::max<int>(longest, scene.elementPointCount[e]);
        EXPECT_EQ(longest, c.longest) << c.what;
        // No element holds room for the longest one: at most 39 slots each, plus the long
        // ones' own blocks.
        EXPECT_LT(scene.elementPoints.size(), size_t(storedElements()) * 39 + 2 * 9 * 3602 + 32000)
            << c.what;
    }
}

TEST_F(Loader, AFileThatNeedsTooMuchWorkFails) {
    // Headers that each send the counting pass over the same 32767 lines, and sweeps of an
    // object that has nothing to turn: bounded work, so the load fails instead of hanging.
    std::string rereads;
    for (int i = 0; i < 2000; ++i)
        rereads += qzl({"BEGINOBJECT,W", "BEGINLINE,32767", "ENDLINE"});
    // BEGINLINE,-1 takes the element count below zero, so there is nothing to turn, yet the two
    // sweeps ask for 1,800,000 steps between them.
    const std::string emptySweeps = qzl({"BEGINOBJECT,S", "BEGINLINE,-1", "ENDLINE",
                                         "=alpha rotate,0,900000,1", "=alpha rotate,0,900000,1"});
    // The limit is a global that later tests share, so it is saved here and put back after the
    // loop. The checks in between are EXPECT, which carry on after a failure, so a failing check
    // does not skip the restoring line.
    const long long limit = maxLoadWork;
    maxLoadWork = 1'000'000;
    for (const std::string& text : {rereads, emptySweeps}) {
        resetLoaderState();
        loadText(text);
        EXPECT_TRUE(loadOutcome.failed);
        EXPECT_EQ(loadOutcome.fault, std::string("the file needs too much work"));
        EXPECT_TRUE(isBuiltInObject());
    }
    maxLoadWork = limit;
}

// The failed flag is the telling check: a small file with nothing to draw also ends as the
// built-in object, but without failing.
TEST_F(Loader, OversizedFileFails) {
    loadText(std::string(14970001, '\n'));
    EXPECT_TRUE(loadOutcome.failed);
    EXPECT_TRUE(isBuiltInObject());
}

// A missing file is no fault. With no scene yet, the built-in object is made, without progress
// texts or a stored path; with a scene loaded, that scene stays, and an empty path behaves the
// same.
TEST_F(Loader, MissingFileKeepsTheSceneOrBuildsTheBuiltInObject) {
    TempDir dir;
    loadScene(dir.path + "/none.qzl");
    EXPECT_FALSE(loadOutcome.failed);
    EXPECT_TRUE(isBuiltInObject());
    EXPECT_TRUE(progressLog.empty());
    EXPECT_TRUE(sceneFilePath.empty());

    loadText(triangle);
    loadScene(dir.path + "/none.qzl");
    EXPECT_EQ(scene.pointCount, 3);
    loadScene("");
    EXPECT_EQ(scene.pointCount, 3);
}

// Having nothing to draw is not a failure either. In the last text the line has a single point, so
// it is read first and then removed.
TEST_F(Loader, SceneWithoutDrawableElementsGetsTheBuiltInObject) {
    // Only comments; points without elements; an element that the clean-up deletes.
    for (const std::string& text :
         {qzl({"REM nothing", "REM"}), qzl({"BEGINPLOT", "A,1,1,1", "ENDPLOT"}),
          qzl({"BEGINPLOT", "A,1,1,1", "ENDPLOT", "BEGINLINE", "L,1,1", "ENDLINE"})}) {
        resetLoaderState();
        loadText(text);
        EXPECT_FALSE(loadOutcome.failed);
        EXPECT_TRUE(isBuiltInObject()) << text;
    }
}

// There is deliberately no reset between the loads. The first file leaves Roof open, and the
// second names no object, so its line takes the remembered name as its prefix.
TEST_F(Loader, ObjectNameCarriesAcrossLoads) {
    loadText(qzl({"BEGINOBJECT,House", "ENDOBJECT", "BEGINOBJECT,Roof"}));
    loadText(qzl({"BEGINPLOT", "A,0,0,0", "B,1,0,0", "ENDPLOT", "BEGINLINE", "edge,2,1,2",
                  "ENDLINE", "ENDOBJECT"}));
    EXPECT_EQ(scene.elementNames[1], "Roof/edge");
}

TEST_F(Loader, FitsTheSceneToTheSurface) {
    // The size must be set before the load, because the view is fitted during it. The height is
    // the tighter side, 48 against 64, and the expected distance is 1000 / 24, about 41.67.
    display.fitWidth = 640;
    display.fitHeight = 480;
    loadText(triangle);
    // Extent 10 x 10: s = min(640 / 10, 480 / 10) / 2 = 24.
    EXPECT_DOUBLE_EQ(view.viewDistance, 100 * 10 / 24.0);
    EXPECT_EQ(view.perspective, 100);
    EXPECT_EQ(view.shadeReference, 300);
}

} // namespace
