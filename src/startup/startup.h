// Program start: the start-up values and the choice of mode.
#pragma once

#include <string>

// Fills the start-up values (records/startup.h) from the arguments (argv[1..], joined by
// blanks), sets settingsFlags to 0x17A, finds the scene folder (marker file, else the current
// directory with the "Info" reminder). Errors end the program through fatalError.
void startProgram(int argc, char** argv);

// True when the upper-cased command line contains "/C".
bool wantsConfiguration(const std::string& commandLine);

// The program entry after argument handling: start-up, then one mode. Returns the exit code.
int runProgram(int argc, char** argv);
