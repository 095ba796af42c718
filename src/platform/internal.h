// Shared state of the platform backends; never included outside platform/.
#pragma once

#include <cstdint>
#include <string>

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
