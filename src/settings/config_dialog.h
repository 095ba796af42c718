// Configuration mode: the dialog (number 4), the path entry, the language switch.
#pragma once

#include "platform/platform.h"

// The description of dialog 4 in the current language, centred on the screen.
platform::DialogSpec configDialogSpec();
