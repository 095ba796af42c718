// The progress window.
#include "platform/progress.h"

#include "platform/internal.h"

#include <cstdio>

// Keeps one dialog handle, replaced on opening and zeroed on closing, and logs what the dialog is
// given. Opening closes the previous window and restarts the log; a text set while no window is
// open is still logged, and echoed if that is on.
std::vector<std::string> progressLog;
bool progressEcho = true;

namespace {
platform::DialogHandle progressWindow = 0;
}

using namespace platform;

DialogSpec progressDialogSpec(const std::string& caption) {
    int screenW, screenH;
    screenSize(screenW, screenH);
    DialogSpec layout;
    layout.number = 8;
    layout.caption = caption;
    layout.width = 300;
    layout.height = 147;
    // A 640-pixel-wide screen gives (640 - 300) / 2 = 170; one 200 wide gives -50, as nothing
    // clamps the position.
    layout.x = (screenW - 300) / 2;
    layout.y = (screenH - 147) / 2;
    layout.style = dialogCaption | dialogModalFrame;
    layout.controls = {
        {100, ControlClass::Static, "", styleBlackFrame, 10, 10, 270, 100},
        {101, ControlClass::Static, "", styleCentre, 20, 20, 250, 80},
    };
    return layout;
}

void openProgressWindow(const std::string& caption) {
    closeProgressWindow();
    // Only the latest window's texts are kept: a saver that runs for a week must not grow.
    progressLog.clear();
    progressLog.push_back("caption: " + caption);
    progressWindow = createDialog(progressDialogSpec(caption));
    platform::showDialog(progressWindow);
}

void setProgressText(const std::string& text) {
    progressLog.push_back("text: " + text);
    if (progressEcho && platform::dialogsAsText()) {
        // Only the echo is folded to one line; the log and the control get the text with its
        // breaks.
        const std::string line = platform::internal::oneLine(text);
        std::fprintf(stderr, "progress: %s\n", platform::displayText(line).c_str());
        std::fflush(stderr);
    }
    if (progressWindow) platform::setControlText(progressWindow, 101, text);
}

void closeProgressWindow() {
    if (progressWindow) platform::destroyDialog(progressWindow);
    // Zero means no window, so a second close does nothing.
    progressWindow = 0;
}
