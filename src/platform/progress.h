// The progress window shown while a scene file loads (dialog 8).
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

// The description of dialog 8 with CAPTION, centred on the current screen.
platform::DialogSpec progressDialogSpec(const std::string& caption);

// Builds dialog 8 with CAPTION and shows it. At most one exists.
void openProgressWindow(const std::string& caption);

// Replaces the text of control 101; CR LF breaks it into centred lines.
void setProgressText(const std::string& text);

// Destroys the window (nothing happens when none is open).
void closeProgressWindow();

// Headless, each text is also written to standard error as "progress: TEXT" while this is
// true (the saver); the scene tool turns it off.
extern bool progressEcho;

// Every caption ("caption: " + text) and text ("text: " + text) given to the progress
// window since the last reset, in order. Tests read it.
extern std::vector<std::string> progressLog;
