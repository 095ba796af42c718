// The start-up values: version text, command line, Windows directory and scene folder.
#pragma once

#include <string>

// Set by startProgram() before a mode runs and alive for the whole run; the saver's second
// folder search and the dialog's path entry replace sceneFolder. sceneFolder and
// windowsDirectory are prefixes: a file name is appended to them.
struct Startup {
    std::string versionText;
    std::string commandLine;
    std::string windowsDirectory; // ends with "/"
    std::string sceneFolder;      // normally ends with "/" (the marker file's text as written)
};

extern Startup startup;

// The start-up values back to their empty program-start state (tests).
void resetStartup();
