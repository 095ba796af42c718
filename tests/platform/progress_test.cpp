// The progress window's texts over many loads.
#include "platform/progress.h"

#include <gtest/gtest.h>

// Opens and closes the window a thousand times, then expects progressLog to hold just the caption
// and two texts of the last round, so the log does not grow with the number of loads.
TEST(ProgressWindow, KeepsOnlyTheLatestWindowsTexts) {
    progressEcho = false;
    for (int scene = 1; scene <= 1000; ++scene) {
        openProgressWindow("Load QZL-File: " + std::to_string(scene) + ".QZL");
        setProgressText("Loading...");
        setProgressText("Parsing syntax...");
        closeProgressWindow();
    }
    progressEcho = true;
    EXPECT_EQ(progressLog,
              (std::vector<std::string>{"caption: Load QZL-File: 1000.QZL", "text: Loading...",
                                        "text: Parsing syntax..."}));
}
