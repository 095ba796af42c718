// The progress window.
#include "settings/progress.h"

#include "platform/internal.h"
#include "settings/dialogs.h"

#include <cstdio>

// Shows one progress window at a time and logs its captions and texts in progressLog, which
// nothing here clears. Opening closes the previous window first. Texts set while no window is open
// are still logged.
std::vector<std::string> progressLog;
bool progressEcho = true;

namespace {
platform::DialogHandle progressWindow = 0;
}

void openProgressWindow(const std::string& caption) {
    closeProgressWindow();
    progressLog.push_back("caption: " + caption);
    progressWindow = buildDialog(8, caption);
    platform::showDialog(progressWindow);
}

void setProgressText(const std::string& text) {
    progressLog.push_back("text: " + text);
    if (progressEcho && platform::dialogsAsText()) {
        const std::string line = platform::internal::oneLine(text);
        std::fprintf(stderr, "progress: %s\n", platform::internal::displayText(line).c_str());
        std::fflush(stderr);
    }
    if (progressWindow) platform::setControlText(progressWindow, 101, text);
}

void closeProgressWindow() {
    if (progressWindow) platform::destroyDialog(progressWindow);
    // Zero marks the window as closed, so a second close does nothing.
    progressWindow = 0;
}
