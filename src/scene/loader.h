// Loading one QZL scene file into the scene.
#pragma once

#include <string>

// What the last loadScene call did. Written by loadScene; read by qzl dump and tests.
struct LoadOutcome {
    bool failed = false;       // the failure trap ran: the file was abandoned
    bool standIn = false;      // the built-in object is shown: the file held nothing to draw
    std::string fault;         // what ended it, for tools and tests
    std::string standInReason; // why the built-in object is shown, when the file did not fail
};

extern LoadOutcome loadOutcome;

// Turns the file at PATH into the scene: text store, OPTIONS block into the keyframe list,
// block header annotation, counting pass, allocation, statement pass, fit to the screen, the
// built-in object for an empty result, clean-up. Shows the progress window meanwhile. An
// empty path only cleans the current scene up; a missing file keeps it (or builds the
// built-in object when it is empty). 16-bit figures wrap and do not fail a load; any fault
// (file error, memory exhausted, arithmetic fault, a point or element number past the
// tables' 32767) abandons the file: counts 0, text store emptied, built-in object. Always ends with
// a scene that has points and elements. On success sets sceneFilePath to PATH.
void loadScene(const std::string& path);

// Every program-wide record a load reads or writes (scene, view, display values, keyframes,
// reader state, settings, progress log, text store, outcome) back to its program-start
// state. Tests and the fuzz target start each case from here.
void resetLoadState();
