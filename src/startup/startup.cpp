// Program start: start-up values, scene folder, mode choice.
#include "startup/startup.h"

#include "platform/platform.h"
#include "settings/settings.h"

#include <cstdlib>

Startup startup;

bool readFirstField(const std::string& contents, std::string& field) {
    field.clear();
    bool quoted = false;
    for (size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '"') quoted = !quoted;
        if (c == '\n' || (c == ',' && !quoted)) {
            if (c == '\n' && !field.empty() && field.back() == '\r') field.pop_back();
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
                field = field.substr(1, field.size() - 2);
            else if (!field.empty() && field.front() == '"')
                field.erase(0, 1);
            return true;
        }
        field += c;
    }
    return false;
}

std::string currentDirectoryPath() {
    return platform::currentDirectory();
}

bool wantsConfiguration(const std::string& commandLine) {
    std::string upper = commandLine;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper.find("/C") != std::string::npos;
}

void fatalError(const std::string& message) {
    platform::messageBox(message, "QZ!Saver");
    std::exit(1);
}

void startProgram(int argc, char** argv) {
    startup.versionText = "Version 2.0";
    startup.commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) startup.commandLine += ' ';
        startup.commandLine += argv[i];
    }
    settings.settingsFlags = defaultSettingsFlags;
    startup.windowsDirectory = platform::windowsDirectory() + "/";

    const std::string marker = startup.windowsDirectory + markerFileName;
    if (platform::fileExists(marker)) {
        const auto contents = platform::readFile(marker);
        if (!contents) fatalError("Cannot read the file " + marker + ".");
        if (!readFirstField(*contents, startup.sceneFolder))
            fatalError("The file " + marker + " ends before its first line is complete.");
    } else {
        platform::messageBox("Don't forget to install QZ!-Saver by clicking SETUP.EXE!", "Info");
        const std::string dir = currentDirectoryPath();
        startup.sceneFolder = dir.ends_with('/') ? dir : dir + "/";
    }
}

int runProgram(int argc, char** argv) {
    startProgram(argc, argv);
    if (wantsConfiguration(startup.commandLine))
        runConfiguration();
    else
        runSaver();
    return 0;
}
