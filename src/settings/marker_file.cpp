// The marker file: the scene folder as the dialog (or the installer) wrote it.
#include "settings/marker_file.h"

#include "platform/fatal.h"
#include "platform/platform.h"
#include "records/startup.h"
#include "settings/text_fields.h"

#include <climits>

// Keeps the scene folder in a small text file. Reading and writing both build the path from
// startup.windowsDirectory, which must therefore be set, closing slash included, before either is
// called.
std::string markerFilePath() {
    return startup.windowsDirectory + markerFileName;
}

namespace {

// The folder's line: the longest path the system takes, in quotes, with CR LF.
constexpr size_t markerLineLimit = PATH_MAX + 4;

} // namespace

bool readMarkerFile(std::string& folder) {
    const std::string marker = markerFilePath();
    if (platform::foreignLink(marker)) refuseForeignLink(marker);
    if (!platform::fileExists(marker)) return false;
    // Only the first line is read: the file may be of any size.
    std::string line;
    switch (platform::readFirstLine(marker, markerLineLimit, line)) {
    case platform::FileStatus::done:
        break;
    case platform::FileStatus::tooLarge:
        fatalError("The file " + marker +
                   " does not hold a scene folder: its first line is longer than any path (" +
                   std::to_string(PATH_MAX) + " bytes).");
    default:
        fatalError("Cannot read the file " + marker + ".");
    }
    if (!readFirstField(line, folder))
        fatalError("The file " + marker + " ends before its first line is complete.");
    return true;
}

namespace {

// The file's line for FOLDER. It is read by the field rules, so a folder with a comma goes in
// double quotes, or the comma would end it; any other folder is stored exactly as entered.
std::string markerLine(const std::string& folder) {
    return (folder.find(',') == std::string::npos ? folder : fieldText(folder)) + "\r\n";
}

} // namespace

void writeMarkerFile(const std::string& folder) {
    const std::string marker = markerFilePath();
    if (platform::foreignLink(marker)) refuseForeignLink(marker);
    platform::makeWindowsDirectory();
    if (!platform::writeFileAtomic(marker, markerLine(folder)))
        fatalError("The file " + marker + " cannot be written.");
}
