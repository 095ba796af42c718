// The marker file "qz!saver.inf" in the Windows directory: its first field is the scene folder.
#pragma once

#include <string>

inline constexpr const char* markerFileName = "qz!saver.inf";

// The marker file's path: startup.windowsDirectory + markerFileName.
std::string markerFilePath();

// Reads the scene folder into FOLDER. False when there is no marker file. A file that cannot be
// read, or that ends before its first field is complete, ends the program (fatalError).
bool readMarkerFile(std::string& folder);

// Writes FOLDER as the file's one CR LF line, replacing it atomically. A file that cannot be
// written ends the program (fatalError).
void writeMarkerFile(const std::string& folder);
