// Configuration mode: dialog 4, its event loop, the path entry and the language switch.
#include "config/config_dialog.h"

#include "config/config_layout.h"
#include "config/dialogs.h"
#include "config/help_text.h"
#include "platform/fatal.h"
#include "records/startup.h"
#include "settings/marker_file.h"
#include "settings/settings.h"

using namespace platform;

namespace {

// The path entry (control 110): the answer becomes the scene folder; a non-empty one goes
// to WIN.INI and, as one CR LF line, into the marker file.
void enterPath(DialogHandle dialog) {
    const std::string answer =
        inputBox(byLanguage<std::string>("Qorvel-Show Screensaver", "Qorvel Bildschirmschoner"),
                 byLanguage<std::string>("Enter QZL-path (i.e. \"C:\\3d_saver\\\"):",
                                         "QZL-Pfad ändern (z.B. \"C:\\3d_saver\\\"):"),
                 startup.sceneFolder, dialog);
    startup.sceneFolder = answer;
    if (answer.empty()) return;
    // Nothing is written when win.ini cannot be: the marker file would then disagree with it.
    const std::string winIni = startup.windowsDirectory + "win.ini";
    if (foreignLink(markerFilePath())) refuseForeignLink(markerFilePath());
    switch (writeProfileString("Qorvel-Show", "DEMOSTRING", answer)) {
    case FileStatus::done:
        break;
    case FileStatus::tooLarge:
        fatalError("The file " + winIni + " is too large to be a win.ini; it was left as it is.");
    case FileStatus::cannotRead:
        fatalError("The file " + winIni + " cannot be read; it was left as it is.");
    case FileStatus::cannotWrite:
        fatalError("The file " + winIni + " cannot be written.");
    case FileStatus::notAFile:
        fatalError("The file " + winIni + " is " + fileKind(winIni) +
                   ", not a file; it was left as it is.");
    case FileStatus::foreignLink:
        refuseForeignLink(winIni);
    }
    writeMarkerFile(answer);
}

// The language switch (113 or 114): the language follows button 114, the parameter file
// is written, and the dialog is built again in that language. An existing parameter file is
// read first so that its flag word keeps every bit but the language (saveSettings keeps its
// other values as they are written).
void switchLanguage(DialogHandle& dialog) {
    const bool toGerman = controlChecked(dialog, configGermanButton);
    if (fileExists(parameterFilePath())) loadSettings();
    if (toGerman)
        settings.settingsFlags |= flagGerman;
    else
        settings.settingsFlags &= ~uint32_t(flagGerman);
    saveSettings();
    destroyDialog(dialog);
    dialog = buildDialog(4, "");
    fillHelpText(dialog);
}

} // namespace

void fillHelpText(DialogHandle dialog) {
    showDialog(dialog);
    for (const ControlSpec& control : configDialogSpec().controls) {
        if (control.style & styleTabStop) {
            focusControl(dialog, control.id);
            break;
        }
    }
    setControlText(dialog, configHelpText, helpText());
    setControlChecked(dialog, german() ? configGermanButton : configEnglishButton, true);
}

void runConfiguration() {
    DialogHandle dialog = buildDialog(4, "");
    fillHelpText(dialog);
    bool exitRequested = false;
    while (!exitRequested) {
        const DialogEvent event = pollDialog(dialog);
        // A dialog closed from its window frame ends the mode like the exit button, so the
        // user is never left with a window that will not close.
        if (event.closed) exitRequested = true;
        switch (event.controlId) {
        case configExitButton:
            exitRequested = true;
            break;
        case configPathButton:
            enterPath(dialog);
            break;
        case configEnglishButton:
        case configGermanButton:
            switchLanguage(dialog);
            break;
        default:
            break;
        }
    }
    destroyDialog(dialog);
}
