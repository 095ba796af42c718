// Program start: start-up values, scene folder, mode choice.
#include "startup/startup.h"

#include "config/config_dialog.h"
#include "platform/platform.h"
#include "records/settings.h"
#include "records/startup.h"
#include "render/pool.h"
#include "render/thread_choice.h"
#include "saver/saver_mode.h"
#include "saver/signals.h"
#include "settings/marker_file.h"
#include "startup/command_line.h"
#include "version.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// Takes the program from its arguments to its exit code. runProgram reads the options, answers
// help and version before it asks about the display, then chooses the window, fills the start-up
// values and enters the dialog or the saver. startProgram uses the global options and
// platform::hosted(), so it must come after readCommandLine and chooseHostedWindow.
bool wantsConfiguration(const std::string& commandLine) {
    std::string upper = commandLine;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper.find("/C") != std::string::npos;
}

void startProgram(int argc, char** argv) {
    // The dialog's text stays the original's; --version reports the build (programVersion).
    startup.versionText = "Version 2.0";
    startup.commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) startup.commandLine += ' ';
        startup.commandLine += argv[i];
    }
    // setDefaultSettings keeps this word, so it stays in force when no parameter file exists.
    settings.settingsFlags = defaultSettingsFlags;
    // The closing slash is part of the value: markerFilePath appends the file name directly.
    startup.windowsDirectory = platform::windowsDirectory() + "/";

    // A folder from the command line wins, and the marker file is then not read at all, so its
    // reminder and its fatal errors cannot occur.
    if (!options.folder.empty()) {
        startup.sceneFolder = options.folder.ends_with('/') ? options.folder : options.folder + "/";
    } else if (!readMarkerFile(startup.sceneFolder)) {
        platform::messageBox("Don't forget to install QZ!-Saver by clicking SETUP.EXE!", "Info");
        // A host starts the saver in any directory: its scenes are the installed samples.
        const std::string dir =
            platform::hosted() ? platform::installedSamplesFolder() : platform::currentDirectory();
        startup.sceneFolder = dir.ends_with('/') ? dir : dir + "/";
    }
}

namespace {

// Hosted mode: the window named by XSCREENSAVER_WINDOW, else by --window-id or /p, else the
// root window (--root). Not hosted when none of them is given, or with the dialog.
void chooseHostedWindow() {
    if (options.configure) return;
    const char* fromHost = std::getenv("XSCREENSAVER_WINDOW");
    std::string name, text;
    if (fromHost && *fromHost)
        text = fromHost, name = "XSCREENSAVER_WINDOW=\"" + text + "\"";
    else if (!options.windowId.empty())
        text = options.windowId, name = "\"" + text + "\"";
    else if (!options.root)
        return;
    unsigned long window = 0;
    if (!text.empty() && !parseWindowId(text, window)) {
        std::fprintf(stderr, "qzsaver: %s is not a window id (0x... or a decimal number)\n",
                     name.c_str());
        std::exit(1);
    }
    std::string error;
    if (!platform::useHostedWindow(window, text.empty() ? "root" : name, error)) {
        std::fprintf(stderr, "qzsaver: %s\n", error.c_str());
        std::exit(1);
    }
    // A host that names its window this way owns the saver: its helper may be killed while
    // the saver is still loading and not yet looking at the window it was given.
    if (fromHost && *fromHost) platform::endWithParent();
}

// The display to use: an X host (and the configuration dialog, an X window) always means X;
// otherwise what the command line asked for.
void chooseBackend() {
    const bool xHost = !options.configure && (std::getenv("XSCREENSAVER_WINDOW") ||
                                              !options.windowId.empty() || options.root);
    if (xHost || options.configure)
        platform::requestBackend(platform::BackendRequest::x11);
    else if (options.backend != platform::BackendRequest::automatic)
        platform::requestBackend(options.backend);
}

// --idle: the saver each time the seat has been idle long enough, until it cannot be told.
int runWhenIdle() {
    for (;;) {
        std::string error;
        if (!platform::waitUntilIdle(options.idleSeconds * 1000, error)) {
            std::fprintf(stderr, "qzsaver: --idle: %s\n", error.c_str());
            return 1;
        }
        runSaver();
    }
}

} // namespace

int runProgram(int argc, char** argv) {
    options = readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "qzsaver: %s\n%s", options.error.c_str(), usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("qzsaver %s\n", programVersion);
        return 0;
    }
    chooseBackend();
    if (const std::string problem = platform::displayProblem(); !problem.empty()) {
        std::fprintf(stderr, "qzsaver: %s\n", problem.c_str());
        return 1;
    }
    renderThreads = options.drawingThreads;
    // Headless frames run on a virtual clock, unpaced.
    setFramePace(platform::headless() ? 0 : options.framesPerSecond);
    installSaverSignals(); // every mode: as the manual page says
    chooseHostedWindow();
    startProgram(argc, argv);
    if (options.configure)
        runConfiguration();
    else if (options.idleSeconds > 0 && !platform::hosted())
        return runWhenIdle();
    else
        runSaver();
    return 0;
}
