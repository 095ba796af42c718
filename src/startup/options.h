// The command line: the Windows forms (/s, /c, /p N) and the dash options a host passes.
#pragma once

#include <string>
#include <vector>

// What the command line asks for. Written by readCommandLine at program start; read by the
// start-up, the playlist (folder) and the loop (frame rate).
struct CommandOptions {
    bool configure = false;   // /c (see readCommandLine), --configure
    bool help = false;        // --help
    bool version = false;     // --version
    bool root = false;        // --root
    std::string windowId;     // --window-id ID or /p ID, as written; empty when not given
    std::string folder;       // --folder DIR, as written; empty when not given
    int framesPerSecond = 30; // --fps N; 0 runs unpaced
    std::string error;        // not empty: the command line is wrong; the usage follows
};

extern CommandOptions options;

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
