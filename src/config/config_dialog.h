// Configuration mode: the dialog (number 4), the path entry, the language switch.
#pragma once

#include "platform/platform.h"

// Shows dialog 4, gives the focus to its first tab stop, puts the help text of the current
// language into control 107 and checks the radio button of that language (114 German,
// 113 English).
void fillHelpText(platform::DialogHandle dialog);

// Configuration mode: runs dialog 4 until its exit button is pressed (or the dialog is
// closed).
void runConfiguration();
