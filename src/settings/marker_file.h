// The marker file "qz!saver.inf" beside win.ini: it names the scene folder in its first field.
#pragma once

#include <string>

inline constexpr const char* markerFileName = "qz!saver.inf";

// The marker file's path: startup.windowsDirectory + markerFileName.
std::string markerFilePath();

// Reads the scene folder into FOLDER from the file's first line, whatever the file's size.
// False when there is no marker file. A file that cannot be read, whose first line is longer
// than any path, that ends before its first field is complete or that is another user's
// link ends the program (fatalError).
bool readMarkerFile(std::string& folder);

// Writes FOLDER as the file's one CR LF line, replacing it atomically: exactly as given, or in
// double quotes when it holds a comma, so that readMarkerFile gives it back whole. Through a
// link of the user's own the file it leads to is replaced. A file that cannot be written, or
// that is another user's link, ends the program (fatalError).
void writeMarkerFile(const std::string& folder);
