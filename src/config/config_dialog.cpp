// Configuration mode: dialog 4, its event loop, the path entry and the language switch.
#include "config/config_dialog.h"

#include "config/dialogs.h"
#include "config/help_text.h"
#include "platform/fatal.h"
#include "records/startup.h"
#include "settings/marker_file.h"
#include "settings/settings.h"

using namespace platform;

namespace {

// Control 105 holds the notice in German, 106 in English; the other one stays empty.
const std::string redistributionGerman =
    "Dieses Programm darf nur unverändert und vollständig weitergegeben werden.";
const std::string redistributionEnglish =
    "You may pass this program on, but only complete and unchanged.";

std::vector<ControlSpec> configControls() {
    const uint32_t centred = styleCentre;
    const uint32_t button = stylePushButton | styleTabStop;
    return {
        {100, ControlClass::Static, "", styleBlackFrame, 5, 5, 570, 155},
        {101, ControlClass::Static, startup.versionText, centred, 15, 10, 550, 25},
        {102, ControlClass::Static,
         byLanguage<std::string>(
             "Qorvel-Show, the screensaver of the 3D-modeller \"Qorvel\"",
             "Qorvel-Show, der Bildschirmschoner zum 3D-Modellierprogramm \"Qorvel\""),
         centred, 10, 35, 555, 20},
        {103, ControlClass::Static,
         byLanguage<std::string>("written by the author of Qorvel",
                                 "geschrieben vom Autor des Qorvel-Modellierers"),
         centred, 10, 55, 555, 20},
        {104, ControlClass::Static,
         byLanguage<std::string>("All rights reserved.", "Alle Rechte vorbehalten."), centred, 10,
         85, 555, 20},
        {105, ControlClass::Static, byLanguage<std::string>("", redistributionGerman), centred, 10,
         115, 555, 20},
        {106, ControlClass::Static, byLanguage<std::string>(redistributionEnglish, ""), centred, 10,
         135, 555, 20},
        {configHelpText, ControlClass::Edit, "Text",
         styleMultiLine | styleCentre | styleAutoVScroll | styleVScrollBar | styleBorder, 5, 165,
         570, 150},
        {configPathButton, ControlClass::Button,
         byLanguage<std::string>("&Enter path", "&Pfad eingeben"), button, 72, 360, 125, 30},
        {configExitButton, ControlClass::Button, byLanguage<std::string>("&Exit", "&Schließen"),
         button, 392, 360, 125, 30},
        {112, ControlClass::Static, byLanguage<std::string>("Language:", "Sprache:"), styleLeft, 72,
         326, 200, 20},
        {configEnglishButton, ControlClass::Button, "English",
         styleAutoRadio | styleGroup | styleTabStop, 232, 325, 75, 20},
        {configGermanButton, ControlClass::Button, "Deutsch", styleAutoRadio | styleTabStop, 392,
         325, 75, 20},
        {115, ControlClass::Static, "", styleBlackFrame, 5, 320, 570, 30},
    };
}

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

DialogSpec configDialogSpec() {
    int screenW, screenH;
    screenSize(screenW, screenH);
    DialogSpec layout;
    layout.number = 4;
    layout.caption = byLanguage<std::string>("Qorvel Screensaver", "Qorvel Bildschirmschoner");
    layout.width = 589;
    layout.height = 425;
    layout.x = (screenW - 589) / 2;
    layout.y = (screenH - 425) / 2;
    layout.style = dialogCaption | dialogSystemMenu | dialogModalFrame;
    layout.fontFace = "Arial";
    layout.fontHeight = 13;
    layout.controls = configControls();
    return layout;
}

void fillHelpText(DialogHandle dialog) {
    showDialog(dialog);
    for (const ControlSpec& control : configControls()) {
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
