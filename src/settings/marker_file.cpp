// The marker file: the scene folder as the dialog (or the installer) wrote it.
#include "settings/marker_file.h"

#include "platform/fatal.h"
#include "platform/platform.h"
#include "records/startup.h"
#include "settings/text_fields.h"

// Keeps the scene folder in a small text file. Reading and writing both build the path from
// startup.windowsDirectory, which must therefore be set, closing slash included, before either is
// called.
std::string markerFilePath() {
    return startup.windowsDirectory + markerFileName;
}

bool readMarkerFile(std::string& folder) {
    const std::string marker = markerFilePath();
    // A missing file is an ordinary answer and leaves folder untouched, unlike a file that exists
    // but fails to read.
    if (!platform::fileExists(marker)) return false;
    const auto contents = platform::readFile(marker);
    if (!contents) fatalError("Cannot read the file " + marker + ".");
    if (!readFirstField(*contents, folder))
        fatalError("The file " + marker + " ends before its first line is complete.");
    return true;
}

void writeMarkerFile(const std::string& folder) {
    const std::string marker = markerFilePath();
    if (!platform::writeFileAtomic(marker, folder + "\r\n"))
        fatalError("The file " + marker + " cannot be written.");
}
