// Configuration mode: dialog 4, its event loop, the path entry and the language switch.
#include "settings/config_dialog.h"

#include "settings/dialogs.h"
#include "settings/help_text.h"
#include "settings/settings.h"
#include "startup/startup.h"

using namespace platform;

namespace {

// One text in the dialog's language.
const std::string& pick(const std::string& germanText, const std::string& englishText) {
    return german() ? germanText : englishText;
}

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
         pick("Qorvel-Show, der Bildschirmschoner zum 3D-Modellierprogramm \"Qorvel\"",
              "Qorvel-Show, the screensaver of the 3D-modeller \"Qorvel\""),
         centred, 10, 35, 555, 20},
        {103, ControlClass::Static,
         pick("geschrieben vom Autor des Qorvel-Modellierers", "written by the author of Qorvel"),
         centred, 10, 55, 555, 20},
        {104, ControlClass::Static, pick("Alle Rechte vorbehalten.", "All rights reserved."),
         centred, 10, 85, 555, 20},
        {105, ControlClass::Static, pick(redistributionGerman, ""), centred, 10, 115, 555, 20},
        {106, ControlClass::Static, pick("", redistributionEnglish), centred, 10, 135, 555, 20},
        {configHelpText, ControlClass::Edit, "Text",
         styleMultiLine | styleCentre | styleAutoVScroll | styleVScrollBar | styleBorder, 5, 165,
         570, 150},
        {configPathButton, ControlClass::Button, pick("&Pfad eingeben", "&Enter path"), button, 72,
         360, 125, 30},
        {configExitButton, ControlClass::Button, pick("&Schließen", "&Exit"), button, 392, 360, 125,
         30},
        {112, ControlClass::Static, pick("Sprache:", "Language:"), styleLeft, 72, 326, 200, 20},
        {configEnglishButton, ControlClass::Button, "English",
         styleAutoRadio | styleGroup | styleTabStop, 232, 325, 75, 20},
        {configGermanButton, ControlClass::Button, "Deutsch", styleAutoRadio | styleTabStop, 392,
         325, 75, 20},
        {115, ControlClass::Static, "", styleBlackFrame, 5, 320, 570, 30},
    };
}

// The marker file's line for FOLDER. Its reader follows the field rules, so a folder with a
// comma goes in double quotes, or the comma would end it; any other folder is stored exactly
// as entered.
std::string markerLine(const std::string& folder) {
    if (folder.find(',') == std::string::npos) return folder + "\r\n";
    for (const std::string& line : {"\"" + folder + "\"\r\n", folder + "\r\n"}) {
        std::string back;
        if (readFirstField(line, back) && back == folder) return line;
    }
    return "\"" + folder + "\"\r\n"; // quotes on both sides of its commas: no form reads back whole
}

// The path entry (control 110): the answer becomes the scene folder; a non-empty one goes
// to WIN.INI and, as one CR LF line, into the marker file.
void enterPath(DialogHandle dialog) {
    const std::string answer = inputBox(pick("Qorvel Bildschirmschoner", "Qorvel-Show Screensaver"),
                                        pick("QZL-Pfad ändern (z.B. \"C:\\3d_saver\\\"):",
                                             "Enter QZL-path (i.e. \"C:\\3d_saver\\\"):"),
                                        startup.sceneFolder, dialog);
    startup.sceneFolder = answer;
    if (answer.empty()) return;
    // Nothing is written when win.ini cannot be: the marker file would then disagree with it.
    const std::string winIni = startup.windowsDirectory + "win.ini";
    switch (writeProfileString("Qorvel-Show", "DEMOSTRING", answer)) {
    case FileStatus::done:
        break;
    case FileStatus::tooLarge:
        fatalError("The file " + winIni + " is too large to be a win.ini; it was left as it is.");
    case FileStatus::cannotRead:
        fatalError("The file " + winIni + " cannot be read; it was left as it is.");
    case FileStatus::cannotWrite:
        fatalError("The file " + winIni + " cannot be written.");
    }
    const std::string marker = startup.windowsDirectory + markerFileName;
    if (!writeFileAtomic(marker, markerLine(answer)))
        fatalError("The file " + marker + " cannot be written.");
}

// The language switch (113 or 114): the language follows button 114, the parameter file
// is written, and the dialog is built again in that language. An existing parameter file is
// read first so that its flag word keeps every bit but the language (saveSettings keeps its
// other values as they are written).
void switchLanguage(DialogHandle& dialog) {
    const bool toGerman = controlChecked(dialog, configGermanButton);
    if (fileExists(parameterFileName)) loadSettings();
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
    layout.caption = pick("Qorvel Bildschirmschoner", "Qorvel Screensaver");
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
