// The options qzl check and qzl dump share: the surface size, a settings file and the scene
// files, and the check of a settings file that every subcommand makes before it loads one.
#pragma once

#include <string>
#include <vector>

struct FileOptions {
    bool json = false;              // --json, where the subcommand takes it
    int width = 640, height = 480;  // --size WxH: the surface the scenes are fitted to
    std::string settingsFile;       // --settings FILE; empty: the user's own settings
    std::vector<std::string> files; // the scene files in the order given ("-" is a file)
};

// Reads ARGV[1..ARGC-1] into OPTIONS: --size WxH with sides MINSIDE..32767, --settings FILE,
// --json when TAKESJSON, and any other word as a scene file. False on any other option, a
// size out of range, an option without its value, or no file at all.
bool parseFileOptions(int argc, char** argv, bool takesJson, int minSide, FileOptions& options);

// True when SETTINGSFILE is empty or a regular file. Otherwise prints "COMMAND: FILE: why it
// cannot be read" to stderr and returns false; the exit code is the caller's.
bool settingsFileReadable(const char* command, const std::string& settingsFile);
