// Loading one QZL scene file into the scene.
#include "scene/loader.h"

#include "geometry/builtin.h"
#include "geometry/cleanup.h"
#include "geometry/count.h"
#include "platform/platform.h"
#include "platform/progress.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "records/settings.h"
#include "scene/annotate.h"
#include "scene/findings.h"
#include "scene/loadfault.h"
#include "scene/options.h"
#include "scene/reader.h"
#include "scene/statements.h"
#include "scene/textstore.h"

#include <algorithm>
#include <new>
#include <stdexcept>

LoadOutcome loadOutcome;

namespace {

// The file name in the caption: the part of the path after its last separator.
std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file exists: reads it and builds its scene, with the progress window showing the way.
void readSceneFile(const std::string& path) {
    scene.pointCount = scene.elementCount = scene.planeCount = 0;
    platform::setBusyCursor(true);
    openProgressWindow(byLanguage("Load QZL-File: ", "Lade QZL-Datei: ") + fileName(path));
    const long long length = platform::fileLength(path);
    setProgressText(byLanguage("Loading...", "Laden..."));
    fillTextStore(path);
    if (length > chunkPieceSize)
        setProgressText(byLanguage("Counting elements.\r\nBig file.\r\nPlease wait...",
                                   "Elemente zählen.\r\nGroße Datei.\r\nBitte warten..."));
    else
        setProgressText(byLanguage("Counting elements.\r\nPlease wait...",
                                   "Elemente zählen.\r\nBitte warten..."));
    extractOptions();
    annotateBlockHeaders(textStore.chunkCount);
    countScene();
    allocateScene();
    setProgressText(byLanguage("Parsing syntax...", "Syntax analysieren..."));
    parseStatements();
    // Inside the load an overflowing extent is an arithmetic fault like any other.
    if (!fitToScreen()) throw LoadFault("arithmetic overflow");
}

// The scene in memory is the built-in object, for REASON.
void noteBuiltinObject(const std::string& reason) {
    loadOutcome.standIn = true;
    loadOutcome.standInReason = reason;
    reportFile(FindingKind::builtin, reason + ": the saver shows the built-in object instead");
}

// An empty result becomes the built-in object; planes switch solid drawing on.
void finishLoad(bool exists) {
    if (scene.pointCount == 0 || scene.elementCount == 0) {
        if (exists || scene.pointCount == 0)
            noteBuiltinObject("the scene has " + std::to_string(scene.pointCount) + " points and " +
                              std::to_string(scene.elementCount) + " elements");
        buildDefaultObject();
    } else if (scene.planeCount > 0) {
        display.solidMode = true;
    }
}

// The end of every load that did not fail. A scene left without points or elements (also
// when the clean-up has deleted every element) gets the built-in object, so a load always
// ends with something to draw.
void cleanUp() {
    cleanUpScene();
    if (scene.pointCount <= 0 || scene.elementCount <= 0) {
        scene.pointCount = std::max<int16_t>(scene.pointCount, 0);
        scene.elementCount = std::max<int16_t>(scene.elementCount, 0);
        noteBuiltinObject("the clean-up leaves no element to draw");
        buildDefaultObject();
    } else if (!loadOutcome.standIn) {
        checkPlanes();
    }
    closeProgressWindow();
    emptyTextStore();
    platform::setBusyCursor(false);
}

// The failure path: the file is abandoned for the built-in object. The window is closed and
// the arrow restored too, so a bad file leaves nothing behind on the screen.
void abandonFile(const char* fault) {
    loadOutcome.failed = true;
    loadOutcome.fault = fault;
    loadOutcome.standIn = true;
    reportLine(faultLine(), FindingKind::failure,
               std::string("the load fails: ") + fault +
                   "; the saver shows the built-in object instead");
    scene.pointCount = scene.elementCount = 0;
    emptyTextStore();
    buildDefaultObject();
    closeProgressWindow();
    platform::setBusyCursor(false);
}

} // namespace

void loadScene(const std::string& path) {
    loadOutcome = LoadOutcome{};
    resetLoadWork();
    beginFindings(path);
    try {
        emptyTextStore();
        if (!path.empty()) {
            const bool exists = platform::fileExists(path);
            if (exists) readSceneFile(path);
            finishLoad(exists);
            cleanUp();
            if (exists) sceneFilePath = path;
        } else {
            cleanUp();
        }
    } catch (const LoadFault& fault) {
        abandonFile(fault.what());
    } catch (const std::bad_alloc&) {
        abandonFile("memory exhausted");
    } catch (const std::length_error&) {
        abandonFile("memory exhausted");
    }
    endFindings();
}

void resetLoadState() {
    resetScene();
    resetView();
    resetDisplay();
    resetKeyframes();
    resetReader();
    settings = Settings{};
    sceneFilePath.clear();
    progressLog.clear();
    emptyTextStore();
    loadOutcome = LoadOutcome{};
}
