// The options qzl check and qzl dump share.
#include "tools/file_options.h"

#include "platform/platform.h"
#include "platform/size_text.h"
#include "tools/qzl.h"

#include <cstdio>
#include <cstring>

// Sorts the arguments in one pass, so options and scene files may mix in any order and the last
// --settings wins. The settings path is stored unchecked; settingsFileReadable tests it later. On
// false, options may already be partly filled.
bool parseFileOptions(int argc, char** argv, bool takesJson, int minSide, FileOptions& options) {
    for (int i = 1; i < argc; ++i) {
        if (takesJson && !std::strcmp(argv[i], "--json")) {
            options.json = true;
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            if (!parseSize(argv[++i], 32767, options.width, options.height, minSide)) return false;
        } else if (!std::strcmp(argv[i], "--settings") && i + 1 < argc) {
            options.settingsFile = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // An option lacking its value, such as a final --size, also ends here; a lone "-"
            // passes on as a file.
            return false;
        } else {
            options.files.push_back(argv[i]);
        }
    }
    return !options.files.empty();
}

bool settingsFileReadable(const char* command, const std::string& settingsFile) {
    if (settingsFile.empty() || platform::fileExists(settingsFile)) return true;
    std::fprintf(stderr, "%s: %s: %s\n", command, settingsFile.c_str(),
                 notAFileText(settingsFile, "settings file").c_str());
    return false;
}
