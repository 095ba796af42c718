// The headless screen: a virtual screen, pointer and saver window, scripted input, a virtual
// clock that advances per presented frame, and frames captured to PNG files.
#include "platform/window_backends.h"

#include "raster/gdi.h"
#include "platform/messages.h"
#include "platform/size_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace platform::headlessBackend {

namespace {

// The virtual screen and window. Set from the environment on first use; written by the calls
// below, by the pump (script delivery) and by frame presentation.
struct HeadlessScreen {
    int width = 640, height = 480;
    std::vector<std::pair<int, int>> extraOutputs; // sizes of the monitors beside the first
    // Kept inside the screen, from 0 to width - 1 and height - 1, by movePointer.
    int pointerX = 320, pointerY = 240;
    bool windowOpen = false;
    std::string caption;
    int clientWidth = 640, clientHeight = 480; // the current output window's client area
    // Decides which script actions are due, numbers the captured files and is compared with the
    // frame limit.
    long framesPresented = 0;
    std::vector<internal::ScriptAction> script; // sorted by frame, file order within one
    size_t nextAction = 0;                      // first script action not yet delivered
    long frameMs = 20;
    long maxFrames = 0; // 0: unlimited
    std::string captureDir;
    // Set by the first failed capture so that the message is printed once, not for every frame.
    bool captureFailed = false;
};

// "WxH,WxH,...": one size per monitor, each side 1..16384. False when any is not a size.
bool parseSizes(const std::string& text, std::vector<std::pair<int, int>>& sizes) {
    sizes.clear();
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        const std::string one = text.substr(start, comma - start);
        int w = 0, h = 0;
        if (!parseSize(one.c_str(), 16384, w, h)) return false;
        sizes.emplace_back(w, h);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

HeadlessScreen readEnvironment() {
    HeadlessScreen s;
    if (const char* text = std::getenv("QZSAVER_SCREEN"); text && *text) {
        std::vector<std::pair<int, int>> sizes;
        if (parseSizes(text, sizes)) {
            s.width = sizes[0].first, s.height = sizes[0].second;
            s.extraOutputs.assign(sizes.begin() + 1, sizes.end());
        } else {
            std::fprintf(stderr,
                         "QZSAVER_SCREEN=%s is not WxH[,WxH...] (1..16384); using 640x480\n", text);
        }
    }
    s.pointerX = s.width / 2, s.pointerY = s.height / 2;
    s.clientWidth = s.width, s.clientHeight = s.height;
    s.frameMs = internal::envInteger("QZSAVER_FRAME_MS", 20);
    if (s.frameMs < 0) s.frameMs = 20;
    s.maxFrames = internal::envInteger("QZSAVER_MAX_FRAMES", 0);
    if (const char* dir = std::getenv("QZSAVER_CAPTURE"); dir && *dir) {
        s.captureDir = dir;
        std::error_code ignored; // a folder that cannot be made is reported at the first frame
        std::filesystem::create_directories(s.captureDir, ignored);
    }
    s.script = internal::scriptActions();
    std::stable_sort(s.script.begin(), s.script.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return s;
}

HeadlessScreen& screen() {
    // The environment is read once, on the first call; later changes to it have no effect.
    static HeadlessScreen s = readEnvironment();
    return s;
}

void movePointer(int x, int y) {
    HeadlessScreen& s = screen();
    // Clamps to the last column: on a screen 640 wide, x = 700 becomes 639.
    s.pointerX = x < 0 ? 0 : x >= s.width ? s.width - 1 : x;
    s.pointerY = y < 0 ? 0 : y >= s.height ? s.height - 1 : y;
}

// Performs one script action. Dialog actions belong to the dialogs and are skipped here.
void deliver(const internal::ScriptAction& action) {
    using internal::MessageKind;
    HeadlessScreen& s = screen();
    if (action.action == "move") {
        int dx = 0, dy = 0;
        if (std::sscanf(action.args.c_str(), "%d %d", &dx, &dy) != 2) {
            std::fprintf(stderr, "script: at %ld move needs DX DY\n", action.frame);
            return;
        }
        const int oldX = s.pointerX, oldY = s.pointerY;
        movePointer(s.pointerX + dx, s.pointerY + dy);
        // A real pointer that cannot move further sends nothing.
        if (s.windowOpen && (s.pointerX != oldX || s.pointerY != oldY))
            internal::postMessage(MessageKind::mouse, 0);
    } else if (action.action == "outputs") {
        // The monitors beside the first from now on, "WxH,..." (nothing: none), whether the
        // saver window is open or not.
        std::vector<std::pair<int, int>> sizes;
        if (action.args.empty())
            s.extraOutputs.clear();
        else if (parseSizes(action.args, sizes))
            s.extraOutputs = sizes;
        else
            std::fprintf(stderr, "script: at %ld outputs needs WxH[,WxH...]\n", action.frame);
    } else if (!s.windowOpen) {
        return; // keys and buttons go to the window under the pointer, which is not ours
    } else if (action.action == "key") {
        internal::postMessage(MessageKind::keyDown);
        internal::postMessage(MessageKind::character);
        internal::postMessage(MessageKind::keyUp);
    } else if (action.action == "button-down") {
        internal::postMessage(MessageKind::mouse, 1);
    } else if (action.action == "button-up") {
        internal::postMessage(MessageKind::mouse, 0);
    }
}

// Captures SURFACE as PREFIX + "frame-NNNNNN.png", NNNNNN the saver window's frame number.
void writeCapture(const Surface& surface, const std::string& prefix = {}) {
    HeadlessScreen& s = screen();
    char frame[32];
    std::snprintf(frame, sizeof frame, "frame-%06ld.png", s.framesPresented);
    const std::string name = "/" + prefix + frame;
    if (!writePng(s.captureDir + name, surface) && !s.captureFailed) {
        std::fprintf(stderr, "QZSAVER_CAPTURE: cannot write %s%s\n", s.captureDir.c_str(),
                     name.c_str());
        s.captureFailed = true;
    }
}

} // namespace

void screenSize(int& width, int& height) {
    width = screen().width, height = screen().height;
}

void setPointerPos(int x, int y) {
    // Posts no mouse message, unlike a scripted move.
    movePointer(x, y);
}

void pointerPos(int& x, int& y) {
    x = screen().pointerX, y = screen().pointerY;
}

void openSaverWindow(const std::string& caption, int, int, int, int) {
    HeadlessScreen& s = screen();
    s.windowOpen = true;
    s.caption = caption;
    s.clientWidth = s.width;
    s.clientHeight = s.height > internal::captionHeight ? s.height - internal::captionHeight : 1;
    internal::clearMessages();
    std::fprintf(stderr, "caption: %s\n",
                 platform::displayText(internal::oneLine(caption)).c_str());
    std::fflush(stderr);
}

void setSaverCaption(const std::string& caption) {
    HeadlessScreen& s = screen();
    if (!s.windowOpen || caption == s.caption) return;
    s.caption = caption;
    std::fprintf(stderr, "caption: %s\n",
                 platform::displayText(internal::oneLine(caption)).c_str());
    std::fflush(stderr);
}

void clientSize(int& width, int& height) {
    width = screen().clientWidth, height = screen().clientHeight;
}

void presentSurface(Surface& surface) {
    HeadlessScreen& s = screen();
    // The count rises before the capture, so the first file is number 000001. With the default 20
    // ms step, 50 frames move the clock by one second.
    ++s.framesPresented;
    internal::headlessClockMs += uint32_t(s.frameMs);
    if (!s.captureDir.empty()) writeCapture(surface);
}

int extraOutputCount() {
    const HeadlessScreen& s = screen();
    return s.windowOpen ? int(s.extraOutputs.size()) : 0;
}

void extraOutputSize(int index, int& width, int& height) {
    const HeadlessScreen& s = screen();
    const bool known = index >= 0 && index < int(s.extraOutputs.size());
    width = known ? s.extraOutputs[size_t(index)].first : 0;
    height = known ? s.extraOutputs[size_t(index)].second : 0;
}

void presentExtraOutput(int index, Surface& surface) {
    const HeadlessScreen& s = screen();
    if (!s.captureDir.empty()) writeCapture(surface, "output" + std::to_string(index + 1) + "-");
}

void closeSaverWindow() {
    screen().windowOpen = false;
    // Drops what is still queued, so a window opened later does not receive it.
    internal::clearMessages();
}

PumpResult pumpOneMessage() {
    HeadlessScreen& s = screen();
    // Posts everything due up to the current frame before taking one message. An action at frame 0
    // is therefore delivered before anything has been presented.
    while (s.nextAction < s.script.size() && s.script[s.nextAction].frame <= s.framesPresented)
        deliver(s.script[s.nextAction++]);
    return internal::takeMessage();
}

bool frameLimitReached() {
    const HeadlessScreen& s = screen();
    // Zero or a negative limit means the run is unlimited.
    return s.maxFrames > 0 && s.framesPresented >= s.maxFrames;
}

uint32_t tickCount() {
    // This is virtual time, so the speed of the machine does not affect what the caller sees.
    return internal::headlessClockMs;
}

void messageBox(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "message: %s: %s\n", platform::displayText(caption).c_str(),
                 platform::displayText(internal::oneLine(text)).c_str());
    std::fflush(stderr);
}

void setBusyCursor(bool) {}

// Returns immediately, since input comes from the script and not from outside events.
void waitEvents(double) {}

bool outputVisible() {
    return true;
}

} // namespace platform::headlessBackend

namespace platform::internal {

const Backend headlessTable = {
    headlessBackend::tickCount,          headlessBackend::messageBox,
    headlessBackend::setBusyCursor,      headlessBackend::screenSize,
    headlessBackend::setPointerPos,      headlessBackend::pointerPos,
    headlessBackend::openSaverWindow,    headlessBackend::setSaverCaption,
    headlessBackend::clientSize,         headlessBackend::presentSurface,
    headlessBackend::closeSaverWindow,   headlessBackend::pumpOneMessage,
    headlessBackend::frameLimitReached,  headlessBackend::waitEvents,
    headlessBackend::outputVisible,      &headlessDialogBackend,
    headlessBackend::extraOutputCount,   headlessBackend::extraOutputSize,
    headlessBackend::presentExtraOutput,
    nullptr,
};

} // namespace platform::internal
