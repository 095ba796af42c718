// The page's way into the core: open a scene file as the saver prepares a scene for a window
// of W x H, then draw its frames one by one, each as RGBA bytes for the canvas. The order of
// the calls is the one `qzl render` makes, so frame N is the same picture.
#include "geometry/builtin.h"
#include "platform/platform.h"
#include "platform/progress.h"
#include "records/display.h"
#include "records/model.h"
#include "render/renderer.h"
#include "saver/display_prep.h"
#include "saver/motion.h"
#include "saver/saver_mode.h"
#include "saver/scene_check.h"
#include "scene/loader.h"
#include "settings/settings.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The scene being played. Written by qzOpen and qzNextFrame; one scene at a time.
struct Player {
    int width = 0, height = 0;
    FrameStepper stepper;
    long frame = 0;       // frames drawn since the scene was opened
    std::string caption;  // as UTF-8
    std::string message;  // what went wrong with the file, as UTF-8; empty when nothing
    std::string findings; // what the loader did silently with the file (qzFindings)
    Surface surface;
    DeviceContext dc;
    std::vector<uint8_t> rgba;
};

Player player;

enum OpenResult {
    opened = 0,
    loadFailed = 1,
    notAScene = 2,
    noFile = 3,
    emptyFile = 4,
    noScene = 5
};

// The findings as UTF-8 records (0x1E after each) of four fields (0x1F between): line,
// severity, message and the line's text.
std::string findingsText(const SceneCheck& check) {
    std::string text;
    for (const Finding& finding : check.findings) {
        text += std::to_string(finding.line) + '\x1f';
        text += finding.kind == FindingKind::failure ? "error" : "warning";
        text += '\x1f' + platform::displayText(finding.message) + '\x1f' +
                platform::displayText(finding.text) + '\x1e';
    }
    return text;
}

int prepare(const std::string& path) {
    if (!platform::fileExists(path)) {
        buildDefaultObject();
        return noFile;
    }
    if (platform::fileLength(path) == 0) {
        buildDefaultObject();
        return emptyFile;
    }
    const std::string firstLine = firstLineOf(path);
    if (!acceptedAsScene(path, firstLine)) {
        buildDefaultObject();
        return notAScene;
    }
    player.findings = findingsText(checkScene(path));
    if (loadOutcome.failed) {
        player.message = platform::displayText(loadOutcome.fault);
        return loadFailed;
    }
    return loadOutcome.standIn ? noScene : opened;
}

} // namespace

extern "C" {

// Opens the scene file at PATH (in the module's file system) for a surface of W x H, with
// the settings of "3d_ini.dat" in the current folder when it exists, and NAME as the entry
// the caption names. COLOURS 256 draws as on a palette display, 0 as on a true-colour one.
// Every record starts from its program-start state, as in a new saver process. W and H are
// kept to 1..16384. Returns 0 when the file was loaded, 1 when its load failed, 2 when it
// is not a scene file, 3 when it does not exist, 4 when it is empty and 5 when it loaded
// but held nothing to draw (text that is no scene, random bytes); in the last five cases
// the built-in object is shown.
EMSCRIPTEN_KEEPALIVE int qzOpen(const char* path, const char* name, int width, int height,
                                int colours) {
    progressEcho = false;
    resetLoadState();
    player.message.clear();
    player.findings.clear();
    player.width = std::clamp(width, 1, 16384);
    player.height = std::clamp(height, 1, 16384);
    platform::setReportedColours(colours);
    display.fitWidth = int16_t(player.width);
    display.fitHeight = int16_t(player.height);
    loadSettings();
    const int result = prepare(path);
    prepareView();
    createSurface(player.surface, player.width, player.height);
    player.dc = DeviceContext();
    player.dc.target = &player.surface;
    player.rgba.assign(size_t(player.width) * size_t(player.height) * 4, 255);
    player.frame = 0;
    player.caption = platform::displayText(captionPrefix + std::string(name));
    player.stepper = FrameStepper();
    beginFrames(player.stepper, player.width, player.height);
    return result;
}

// Reads the settings of "3d_ini.dat" as qzOpen does, alone: a file the saver would stop on
// ends the module here, so the page knows the settings, not the scene, were at fault.
EMSCRIPTEN_KEEPALIVE int qzCheckSettings() {
    resetLoadState();
    loadSettings();
    return 0;
}

// Draws the next frame and returns its pixels: width x height x 4 bytes, red, green, blue,
// alpha 255, row by row from the top.
EMSCRIPTEN_KEEPALIVE const uint8_t* qzNextFrame() {
    if (player.frame > 0) afterFrame(player.stepper);
    static std::string caption;
    if (beforeFrame(player.stepper, caption)) player.caption = platform::displayText(caption);
    renderScene(player.dc);
    ++player.frame;
    const uint32_t* from = player.surface.pixels.data();
    uint32_t* to = reinterpret_cast<uint32_t*>(player.rgba.data());
    for (size_t i = 0, n = player.surface.pixels.size(); i < n; ++i) {
        const uint32_t p = from[i]; // 0x00RRGGBB; the canvas wants the bytes R, G, B, A
        to[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    return player.rgba.data();
}

EMSCRIPTEN_KEEPALIVE long qzFrameNumber() {
    return player.frame;
}

// The caption the saver window shows now (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* qzCaption() {
    return player.caption.c_str();
}

// What ended the last qzOpen's load when it failed (UTF-8), or an empty text.
EMSCRIPTEN_KEEPALIVE const char* qzMessage() {
    return player.message.c_str();
}

// What the last qzOpen's load did silently with the file, as findingsText writes it; empty
// when it found nothing (or the file was not loaded).
EMSCRIPTEN_KEEPALIVE const char* qzFindings() {
    return player.findings.c_str();
}

// The number of points and elements of the scene in memory.
EMSCRIPTEN_KEEPALIVE int qzPointCount() {
    return scene.pointCount;
}
EMSCRIPTEN_KEEPALIVE int qzElementCount() {
    return scene.elementCount;
}

} // extern "C"
