// Shared state of the platform and its window backends (platform/ and the backends' own
// rooms, x11/); never included by the floors above.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internal {

// The headless virtual clock in milliseconds; advanced by the headless frame presentation.
extern uint32_t headlessClockMs;

// The random part of the atomic writer's temporary names (files.cpp), 12 letters and digits.
// Tests put in their own to plant something under the names the writer will try.
extern std::string (*temporaryNamePart)();

// An environment variable as an integer, or FALLBACK when unset or not a number.
long envInteger(const char* name, long fallback);

// Text with CR LF (and lone CR or LF) written as the two characters \n, for one-line logs.
std::string oneLine(const std::string& text);

// One line of the headless input script (QZSAVER_SCRIPT): "at FRAME ACTION [ARGS]".
// ARGS is the rest of the line after the action and one blank (for "type", the text).
struct ScriptAction {
    long frame = 0;
    std::string action;
    std::string args;
};

// Every action of the script in file order, loaded once; empty without a script. Lines that
// are empty or start with "#" are skipped; a malformed line is reported once on standard
// error and skipped.
const std::vector<ScriptAction>& scriptActions();

// The dialog services of one backend. dialog.cpp routes every dialog call of platform.h to
// the backend that serves this run.
struct DialogBackend {
    DialogHandle (*create)(const DialogSpec& layout);
    void (*show)(DialogHandle dialog);
    void (*setText)(DialogHandle dialog, int id, const std::string& text);
    std::string (*text)(DialogHandle dialog, int id);
    void (*setChecked)(DialogHandle dialog, int id, bool checked);
    bool (*checked)(DialogHandle dialog, int id);
    void (*focus)(DialogHandle dialog, int id);
    void (*destroy)(DialogHandle dialog);
    DialogEvent (*poll)(DialogHandle dialog);
};

extern const DialogBackend headlessDialogBackend; // headless_dialog.cpp

// The ids of the automatic radio buttons that share a group with control ID, ID included:
// a group starts at a control with styleGroup (or the first control) and runs up to the next
// control with styleGroup. Checking one of them unchecks the others.
std::vector<int> radioGroup(const DialogSpec& layout, int id);

// The dialog metrics this platform reports for its default dialog font: base units of 8 by
// 16 pixels (so one dialog unit is 2 by 2 pixels), a caption bar of 20 pixels and a frame of
// 2 pixels on each side. A dialog's client area is its outer rectangle less caption and frame;
// a maximised headless saver window's is the screen less the caption bar.
inline constexpr int dialogBaseWidth = 8;
inline constexpr int dialogBaseHeight = 16;
inline constexpr int captionHeight = 20;
inline constexpr int frameWidth = 2;

// TEXT cut after COUNT characters (UTF-8 sequences count as one character).
std::string firstCharacters(const std::string& text, size_t count);

// With QZSAVER_FPS=1: called by the display backends once per presented frame, reports on
// standard error the first frame's time since the program started ("fps: first frame N ms
// after start"), then the frames of every second ("fps: N").
void reportFrameRate();

// Holds back exitFromSignal while an instance lives: for the steps between creating a resource
// that the system keeps past the process and making sure it will not be kept. Nests.
struct SignalExitHold {
    SignalExitHold();
    ~SignalExitHold();
    SignalExitHold(const SignalExitHold&) = delete;
    SignalExitHold& operator=(const SignalExitHold&) = delete;
};

} // namespace platform::internal
