// Runs the qzsaver program headless on a folder of its own and collects what it reports.
#pragma once

#include "support/tempdir.h"

#include <string>
#include <utility>
#include <vector>

// What one headless run reported.
struct SaverRun {
    int exitCode = -1;
    std::string log;                   // standard error
    std::vector<std::string> captions; // "caption: " lines, without the prefix
    std::vector<std::string> messages; // "message: " lines, without the prefix
    std::vector<std::string> progress; // "progress: " lines, without the prefix
    int frames = 0;                    // saver window frames presented (captured)
};

// A Windows directory whose marker file names `scenes`, a scene folder and a current
// directory, all inside one temporary folder.
struct SaverFolder {
    TempDir root;
    std::string windows = root.path + "/win";
    std::string scenes = root.path + "/scenes/";
    std::string current = root.path + "/cwd";

    SaverFolder();
    // Writes the marker file's text.
    void marker(const std::string& text) const;
    // Copies tests/data/saver/DATANAME into the scene folder as NAME.
    void scene(const std::string& name, const std::string& dataName) const;
    // Runs "qzsaver ARGS" with the script lines and extra VAR=VALUE settings on a 64x64 screen
    // with every frame captured; a run ends after 5000 frames unless ENV says otherwise.
    SaverRun run(const std::string& script,
                 const std::vector<std::pair<std::string, std::string>>& env = {},
                 const std::string& args = "/s") const;
};
