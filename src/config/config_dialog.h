// Configuration mode: the dialog (number 4), the path entry, the language switch.
#pragma once

#include "platform/platform.h"

// The controls of dialog 4 that the program acts on.
enum : int {
    configHelpText = 107,
    configExitButton = 109,
    configPathButton = 110,
    configEnglishButton = 113,
    configGermanButton = 114,
};

// The description of dialog 4 in the current language (bit 4 of settingsFlags), centred on
// the screen. Its caption follows the language.
platform::DialogSpec configDialogSpec();

// Shows dialog 4, gives the focus to its first tab stop, puts the help text of the current
// language into control 107 and checks the radio button of that language (114 German,
// 113 English).
void fillHelpText(platform::DialogHandle dialog);

// Configuration mode: runs dialog 4 until its exit button is pressed (or the dialog is
// closed).
void runConfiguration();
