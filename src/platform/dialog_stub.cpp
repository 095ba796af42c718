// Dialogs and the input box. (Placeholder until the backends land.)
#include "platform/platform.h"

namespace platform {

// Answers the dialog calls and the input box with fixed values and keeps no state: creation yields
// handle 1, setters discard their arguments, and queries return false or empty text.
DialogHandle createDialog(const DialogSpec&) { return 1; }
void showDialog(DialogHandle) {}
void setControlText(DialogHandle, int, const std::string&) {}
std::string controlText(DialogHandle, int) { return {}; }
void setControlChecked(DialogHandle, int, bool) {}
bool controlChecked(DialogHandle, int) { return false; }
void focusControl(DialogHandle, int) {}
void destroyDialog(DialogHandle) {}
// Each poll returns the same value-initialised event.
DialogEvent pollDialog(DialogHandle) { return {}; }
std::string inputBox(const std::string&, const std::string&, const std::string&) { return {}; }

} // namespace platform
