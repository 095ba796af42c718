// Program start: the start-up values and the choice of mode.
#pragma once

#include <string>

// Start-up values, set by startProgram() before a mode runs and alive for the whole run.
// sceneFolder and windowsDirectory are prefixes: a file name is appended to them.
struct Startup {
    std::string versionText;
    std::string commandLine;
    std::string windowsDirectory; // ends with "/"
    std::string sceneFolder;      // normally ends with "/" (the marker file's text as written)
};

extern Startup startup;

inline constexpr const char* markerFileName = "qz!saver.inf";

// Fills the start-up values from the arguments (argv[1..], joined by blanks), sets
// settingsFlags to 0x17A, finds the scene folder (marker file, else the current directory
// with the "Info" reminder). Errors end the program through fatalError.
void startProgram(int argc, char** argv);

// True when the upper-cased command line contains "/C".
bool wantsConfiguration(const std::string& commandLine);

// The program entry after argument handling: start-up, then one mode. Returns the exit code.
int runProgram(int argc, char** argv);

// The current directory as the program shows it (no trailing "/", "/" for the root).
std::string currentDirectoryPath();

// Reads the first field of a text file's contents by the text-file field rules.
// False when the text ends before the field is complete (no line feed and no comma).
bool readFirstField(const std::string& contents, std::string& field);

// Shows the message and ends the program with exit code 1.
[[noreturn]] void fatalError(const std::string& message);

// The two modes; defined by their subsystems.
void runSaver();
void runConfiguration();
