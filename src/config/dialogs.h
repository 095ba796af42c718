// The dialog builder: every dialog of the program is made from its number.
#pragma once

#include "platform/platform.h"

#include <string>

// Creates dialog NUMBER hidden: 8 the progress window (with CAPTION), 4 the configuration
// dialog (its caption follows the language). Any other number creates nothing (returns 0).
platform::DialogHandle buildDialog(int number, const std::string& caption);
