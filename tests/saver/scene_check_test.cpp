// Scene checks: one small fixture per finding gives its expected lines; the samples give
// none; listening to a load changes nothing the load makes.
//
// To write the expected outputs anew after a deliberate change, run this test program with
// QZ_UPDATE_CHECKS=1 and read the differences before committing them.
#include "platform/progress.h"
#include "raster/gdi.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "records/settings.h"
#include "render/renderer.h"
#include "saver/motion.h"
#include "saver/scene_check.h"
#include "scene/loader.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The slash at the end matters twice: file names are appended directly, and checkOutput cuts this
// whole string away to leave the bare name.
const std::string checkData = std::string(QZ_TEST_DATA) + "/check/";

// Loads without the progress window's lines on standard error.
class SceneChecks : public ::testing::Test {
  protected:
    // progressEcho is a global, so TearDown turns it on again for the tests that follow in the
    // same program.
    void SetUp() override { progressEcho = false; }
    void TearDown() override { progressEcho = true; }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool's text for FILE, with the fixture folder taken off the file names.
std::string checkOutput(const std::string& file) {
    // Load state, settings and fit size are globals that outlive a check. Setting all three anew
    // keeps a fixture's text independent of the order in which the directory lists the files.
    resetLoadState();
    setDefaultSettings();
    setFitSize(640, 480);
    const SceneCheck check = checkScene(checkData + file);
    std::string out;
    for (const Finding& finding : check.findings)
        out += findingText(finding);
    out += summaryText(checkData + file, check);
    // The expected files must not depend on where the source tree lies. Each pass cuts one
    // occurrence and searches again from the start; the text gets shorter every time, so the loop
    // ends.
    for (size_t at = out.find(checkData); at != std::string::npos; at = out.find(checkData))
        out.erase(at, checkData.size());
    return out;
}

TEST_F(SceneChecks, EachFixtureGivesItsExpectedLines) {
    const bool update = std::getenv("QZ_UPDATE_CHECKS") != nullptr;
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(checkData)) {
        if (entry.path().extension() != ".qzl") continue;
        ++fixtures;
        const std::string name = entry.path().filename().string();
        const std::string out = checkOutput(name);
        const std::string expected = checkData + entry.path().stem().string() + ".expected";
        // In update mode nothing is compared: the expected file is overwritten with the present
        // output, and only the fixture count below can still fail.
        if (update) {
            std::ofstream(expected, std::ios::binary) << out;
            continue;
        }
        EXPECT_EQ(out, readAll(expected)) << name;
    }
    // Without this, a folder with no fixtures would pass with nothing tested.
    EXPECT_GT(fixtures, 0);
}

TEST_F(SceneChecks, SamplesHaveNoFindings) {
    for (const char* name : {"HOUSE", "GOBLET", "GLOBE", "ORION", "LOGO", "COPIES"}) {
        resetLoadState();
        setDefaultSettings();
        setFitSize(640, 480);
        const SceneCheck check =
            checkScene(std::string(QZ_SOURCE_DIR) + "/samples/" + name + ".QZL");
        // The message after << is evaluated only when the expectation fails, that is when there is
        // at least one finding, so findings[0] exists whenever it is read.
        EXPECT_TRUE(check.findings.empty()) << name << ": " << findingText(check.findings[0]);
        EXPECT_FALSE(check.builtinObject) << name;
    }
}

// Everything a load leaves for the frames, as text.
std::string loadResult() {
    std::string out = std::to_string(scene.pointCount) + " " + std::to_string(scene.elementCount) +
                      " " + std::to_string(scene.maxElementPoints) + " " +
                      std::to_string(scene.planeCount) + " " + std::to_string(display.solidMode) +
                      " " + settings.highlightName + " " + loadOutcome.fault + "\n";
    // Index 0 is written too, so pointCount 8 gives nine lines, 0 to 8, unless storedPoints() is
    // smaller and ends the loop earlier.
    for (int p = 0; p <= scene.pointCount && p < storedPoints(); ++p)
        out += scene.pointNames[p] + " " + std::to_string(scene.pointX[p]) + " " +
               std::to_string(scene.pointY[p]) + " " + std::to_string(scene.pointZ[p]) + " " +
               std::to_string(scene.pointRadius[p]) + "\n";
    for (int e = 0; e <= scene.elementCount && e < storedElements(); ++e) {
        out += scene.elementNames[e] + " " + std::to_string(scene.elementIsPlane[e]) + " " +
               std::to_string(scene.elementColor[e].r) + std::to_string(scene.elementColor[e].g) +
               std::to_string(scene.elementColor[e].b);
        // A slot beyond usedSlots(e) is written as -1 instead of being read, so two loads that
        // differ only in how many slots they filled still give different texts.
        for (int s = 0; s <= scene.elementPointCount[e]; ++s)
            out += " " + std::to_string(usedSlots(e) >= s ? elementPoint(e, s) : -1);
        out += "\n";
    }
    for (const std::string& line : keyframes.optionLines)
        out += line + "\n";
    return out;
}

// Frames 1 to 3 of the saver's animation of the scene in memory, at 160 x 120.
std::vector<Surface> firstFrames() {
    // The fit size is set before prepareView and matches the surfaces made below. In the loop,
    // beforeFrame and afterFrame must enclose the drawing of each frame, as they carry the stepper
    // from one frame to the next.
    setFitSize(160, 120);
    prepareView();
    FrameStepper stepper;
    beginFrames(stepper, 160, 120);
    std::vector<Surface> frames;
    std::string caption;
    for (int frame = 1; frame <= 3; ++frame) {
        beforeFrame(stepper, caption);
        Surface surface;
        createSurface(surface, 160, 120);
        DeviceContext dc;
        dc.target = &surface;
        renderScene(dc);
        // The list takes a copy, so the surface has to be drawn before this line.
        frames.push_back(surface);
        afterFrame(stepper);
    }
    return frames;
}

TEST_F(SceneChecks, ListeningChangesNothingTheLoadMakes) {
    std::vector<std::string> files;
    // The search goes into subfolders, so the check fixtures with their faulty scenes are loaded
    // as well. The ending is compared with regard to case, hence both spellings.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(QZ_TEST_DATA)))
        if (entry.path().extension() == ".qzl" || entry.path().extension() == ".QZL")
            files.push_back(entry.path().string());
    for (const char* name : {"HOUSE", "GOBLET", "GLOBE", "ORION", "LOGO", "COPIES"})
        files.push_back(std::string(QZ_SOURCE_DIR) + "/samples/" + name + ".QZL");
    for (const std::string& file : files) {
        std::string results[2];
        std::vector<Surface> frames[2];
        // Index 0 is the load without a listener, index 1 the same file with one; both start from
        // the same reset state.
        for (int listening = 0; listening < 2; ++listening) {
            resetLoadState();
            setDefaultSettings();
            setFitSize(160, 120);
            std::vector<Finding> findings;
            findingSink = listening ? &findings : nullptr;
            loadScene(file);
            // findings dies at the end of this pass, so the global pointer must be cleared before
            // then.
            findingSink = nullptr;
            // The text is taken before firstFrames, which sets up the view and runs the animation
            // on the same global records.
            results[listening] = loadResult();
            frames[listening] = firstFrames();
        }
        EXPECT_EQ(results[0], results[1]) << file;
        for (size_t f = 0; f < frames[0].size(); ++f)
            EXPECT_TRUE(frames[0][f].pixels == frames[1][f].pixels) << file << " frame " << f + 1;
    }
}

} // namespace
