// A scene file checked for its author: loaded as the saver loads a playlist entry, with the
// loader's findings (scene/findings.h) collected, and what the saver would show.
#pragma once

#include "scene/findings.h"

#include <string>
#include <vector>

struct SceneCheck {
    std::vector<Finding> findings; // by line, the file-wide ones last
    bool unusable = false;         // missing, unreadable, or the load failed
    bool builtinObject = false;    // the saver shows the built-in object
    std::string shows;             // what the saver shows, in words
    int points = 0, elements = 0, planes = 0;
};

// Loads PATH into the scene with the settings in memory (the caller loads them, as scene
// preparation does), as the saver would: a missing file, or one the saver does not take as
// a scene file, gives the built-in object. Leaves the scene, keyframes and outcome of that
// load in memory, as loadScene does.
SceneCheck checkScene(const std::string& path);

// "FILE:LINE: warning: MESSAGE" (or error, for a failed load), then the line itself on a line
// of its own, indented; without a line number "FILE: warning: MESSAGE".
std::string findingText(const Finding& finding);

// One line: the counts and what is shown, and how many findings there are.
std::string summaryText(const std::string& path, const SceneCheck& check);
