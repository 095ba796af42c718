// Dialog 4's layout: the configuration dialog's controls, texts and places.
#pragma once

#include "platform/platform.h"

// The controls of dialog 4, in the order they are created.
enum : int {
    configTitleFrame = 100,
    configVersionLine = 101,
    configTitleLine = 102,
    configAuthorLine = 103,
    configRightsLine = 104,
    configGermanNotice = 105,
    configEnglishNotice = 106,
    configHelpText = 107,
    configPathButton = 110,
    configExitButton = 109,
    configLanguageLabel = 112,
    configEnglishButton = 113,
    configGermanButton = 114,
    configLanguageFrame = 115,
};

// The description of dialog 4 in the current language (bit 4 of settingsFlags), centred on
// the screen. Its caption follows the language.
platform::DialogSpec configDialogSpec();
