// Shared state of the platform backends; never included outside platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internal {

// The headless virtual clock in milliseconds; advanced by the headless frame presentation.
extern uint32_t headlessClockMs;

// An environment variable as an integer, or FALLBACK when unset or not a number.
long envInteger(const char* name, long fallback);

// Text with CR LF (and lone CR or LF) written as the two characters \n, for one-line logs.
std::string oneLine(const std::string& text);

// Desktop forms, filled by the desktop backend.
void desktopMessageBox(const std::string& text, const std::string& caption);
void desktopBusyCursor(bool busy);

} // namespace platform::internal

namespace platform::internal {

// One line of the headless input script (QZSAVER_SCRIPT): "at FRAME ACTION [ARGS]".
// ARGS is the rest of the line after the action and one blank (for "type", the text).
struct ScriptAction {
    long frame = 0;
    std::string action;
    std::string args;
};

// Every action of the script in file order, loaded once; empty without a script. Lines that
// are empty or start with "#" are skipped; a malformed line is reported once on standard
// error and skipped.
const std::vector<ScriptAction>& scriptActions();

} // namespace platform::internal
