// The command line: the Windows forms (/s, /c, /p N) and the dash options a host passes.
#pragma once

#include "records/options.h"

#include <string>
#include <vector>

// Reads ARGS (the arguments without the program's name) into a fresh record. Options take
// one dash or two, and a value as the next argument or after "=". A command line without
// any argument that begins with "-" keeps the old rule: "/C" anywhere (any case) opens the
// dialog, "/p ID" draws into window ID, anything else starts the saver. With dash options
// every argument must be known: /s, /c, /p ID are still understood; anything else sets
// `error`.
CommandOptions readCommandLine(const std::vector<std::string>& args);

// The help text of qzsaver, one option a line.
std::string usageText();

// Reads a window id: hexadecimal with "0x", else decimal. False for anything else and for 0.
bool parseWindowId(const std::string& text, unsigned long& id);
