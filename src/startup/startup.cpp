// Program start: start-up values, scene folder, mode choice.
#include "startup/startup.h"

#include "config/config_dialog.h"
#include "platform/platform.h"
#include "records/settings.h"
#include "records/startup.h"
#include "saver/saver_mode.h"
#include "settings/marker_file.h"
#include "version.h"

bool wantsConfiguration(const std::string& commandLine) {
    std::string upper = commandLine;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper.find("/C") != std::string::npos;
}

void startProgram(int argc, char** argv) {
    startup.versionText = "Version " + std::string(programVersion);
    startup.commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) startup.commandLine += ' ';
        startup.commandLine += argv[i];
    }
    settings.settingsFlags = defaultSettingsFlags;
    startup.windowsDirectory = platform::windowsDirectory() + "/";

    if (!readMarkerFile(startup.sceneFolder)) {
        platform::messageBox("Don't forget to install QZ!-Saver by clicking SETUP.EXE!", "Info");
        const std::string dir = platform::currentDirectory();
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
