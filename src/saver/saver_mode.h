// Saver mode: which scene files to show, the preparation of each scene, the mode itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The scene files of the folder. Written by listSceneFiles and runSaver; sceneIndex is the
// entry being shown, which the saver window's caption names. Entry 0 is unused.
struct Playlist {
    std::vector<std::string> sceneFiles{std::string()};
    int16_t sceneFileCount = 0;
    int16_t sceneIndex = 0;
};

extern Playlist playlist;

inline constexpr int maxSceneFiles = 100;

void resetPlaylist();

// Fills sceneFiles with the bare names of the entries (files and sub-directories) that match
// PATTERN, at most 100, in the order of the directory search; returns sceneFileCount.
int listSceneFiles(const std::string& pattern);

// The text of the file at PATH up to its first line feed, a CR before it removed. A file
// without a line feed gives all its text; an empty or unreadable one an empty line.
std::string firstLineOf(const std::string& path);

// True when the file at PATH with FIRSTLINE counts as a scene file: the first line, without
// its leading and trailing blanks, begins with "BEGIN", or PATH ends in "QZL" or "TXT" (in
// any letter case), or PATH holds no ".".
bool acceptedAsScene(const std::string& path, const std::string& firstLine);

// Makes the file at PATH the current scene: copies the current surface size into
// fitWidth/fitHeight, reloads the settings, then loads an accepted scene file. A missing
// file (or a directory, or a file that is not accepted) keeps the scene in memory, or
// gives the built-in object when the scene is empty.
void prepareScene(const std::string& path);

// Saver mode: DEMO.QZL of the scene folder until a stop request, else a random scene file of
// the folder every 30 seconds until the user moves the mouse; without any scene file the
// "no file" message box.
void runSaver();
