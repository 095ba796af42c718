// The help text of the configuration dialog.
#pragma once

#include <string>

// The help text in the current language (bit 4 of settingsFlags), lines ended by CR LF;
// it names startup.sceneFolder as the folder the saver reads.
std::string helpText();
