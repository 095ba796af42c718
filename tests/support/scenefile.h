// Scene files for loader and geometry tests: QZL text from lines, loaded from a clean state.
#pragma once

#include "geometry/count.h"
#include "platform/progress.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "scene/annotate.h"
#include "scene/loader.h"
#include "scene/options.h"
#include "scene/reader.h"
#include "scene/statements.h"
#include "scene/textstore.h"
#include "settings/settings.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Every program-wide record the loader reads or writes, back to its program-start state.
inline void resetLoaderState() {
    resetLoadState();
}

// The fixture of loader and geometry tests: each test starts from a clean load state.
class CleanLoad : public ::testing::Test {
  protected:
    void SetUp() override { resetLoaderState(); }
};

// LINES joined with CR LF, each line ended by CR LF.
inline std::string qzl(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Writes TEXT to a temporary scene file and loads it with loadScene.
struct SceneFile {
    TempDir dir;
    std::string path;
    explicit SceneFile(const std::string& text, const std::string& name = "scene.qzl")
        : path(dir.write(name, text)) {}
    void load() const { loadScene(path); }
};

inline void loadText(const std::string& text) {
    SceneFile(text).load();
}

// The passes of a load up to the statement pass, on TEXT: no fit, no clean-up, no failure
// trap (faults reach the test).
inline void parseText(const std::string& text) {
    fillTextStoreFrom(text);
    extractOptions();
    annotateBlockHeaders(textStore.chunkCount);
    countScene();
    allocateScene();
    parseStatements();
}

// Counting figures of TEXT after annotation.
inline void countText(const std::string& text) {
    fillTextStoreFrom(text);
    annotateBlockHeaders(textStore.chunkCount);
    countScene();
}

// Slots 1..elementPointCount of element E.
inline std::vector<int> slotsOf(int e) {
    std::vector<int> slots;
    for (int j = 1; j <= scene.elementPointCount[e]; ++j)
        slots.push_back(elementPoint(e, j));
    return slots;
}

struct Point3 {
    double x, y, z;
};

inline Point3 pointAt(int k) {
    return {scene.pointX[k], scene.pointY[k], scene.pointZ[k]};
}
