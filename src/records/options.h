// The command line's options: what the user or the host asked for at start.
#pragma once

#include "platform/platform.h"

#include <string>

// Written once by the program start (readCommandLine, startup/command_line.h) before a mode
// runs; read by the start-up, the saver mode (folder) and the loop (frame rate).
struct CommandOptions {
    bool configure = false;   // /c (see readCommandLine), --configure
    bool help = false;        // --help
    bool version = false;     // --version
    bool root = false;        // --root
    std::string windowId;     // --window-id ID or /p ID, as written; empty when not given
    std::string folder;       // --folder DIR, as written; empty when not given
    int framesPerSecond = 30; // --fps N; 0 runs unpaced
    int drawingThreads = 0;   // --threads N; 0: the cores the process may use, at most 8
    int idleSeconds = 0;      // --idle N; 0: the saver starts at once
    platform::BackendRequest backend = platform::BackendRequest::automatic; // --x11, --wayland
    std::string error;        // not empty: the command line is wrong; the usage follows
};

extern CommandOptions options;

// The options back to their program-start state (tests).
void resetOptions();
