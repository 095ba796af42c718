// Dialog 4's layout: its controls, their texts in both languages and their places.
#include "config/config_layout.h"

#include "records/settings.h"
#include "records/startup.h"
#include "settings/settings.h"

using namespace platform;

namespace {

// The redistribution notice stands in its own line per language; the other line stays empty.
const std::string redistributionGerman =
    "Dieses Programm darf nur unverändert und vollständig weitergegeben werden.";
const std::string redistributionEnglish =
    "You may pass this program on, but only complete and unchanged.";

// Built anew on each call, because the texts depend on the current language and on
// startup.versionText. The four numbers that end an entry are x, y, width and height: the language
// frame at y 320 with height 30 ends at 350 and so encloses the label and both radio buttons,
// while the push buttons start below it at 360. The help control holds only "Text" until
// fillHelpText replaces it.
std::vector<ControlSpec> configControls() {
    const uint32_t centred = styleCentre;
    // fillHelpText focuses the first control in the list that has styleTabStop. That is the path
    // button, since the entries before it lack the style; moving a tab stop ahead of it moves the
    // initial focus.
    const uint32_t button = stylePushButton | styleTabStop;
    return {
        {configTitleFrame, ControlClass::Static, "", styleBlackFrame, 5, 5, 570, 155},
        {configVersionLine, ControlClass::Static, startup.versionText, centred, 15, 10, 550, 25},
        {configTitleLine, ControlClass::Static,
         byLanguage<std::string>(
             "Qorvel-Show, the screensaver of the 3D-modeller \"Qorvel\"",
             "Qorvel-Show, der Bildschirmschoner zum 3D-Modellierprogramm \"Qorvel\""),
         centred, 10, 35, 555, 20},
        {configAuthorLine, ControlClass::Static,
         byLanguage<std::string>("written by the author of Qorvel",
                                 "geschrieben vom Autor des Qorvel-Modellierers"),
         centred, 10, 55, 555, 20},
        {configRightsLine, ControlClass::Static,
         byLanguage<std::string>("All rights reserved.", "Alle Rechte vorbehalten."), centred, 10,
         85, 555, 20},
        {configGermanNotice, ControlClass::Static,
         byLanguage<std::string>("", redistributionGerman), centred, 10, 115, 555, 20},
        {configEnglishNotice, ControlClass::Static,
         byLanguage<std::string>(redistributionEnglish, ""), centred, 10, 135, 555, 20},
        {configHelpText, ControlClass::Edit, "Text",
         styleMultiLine | styleCentre | styleAutoVScroll | styleVScrollBar | styleBorder, 5, 165,
         570, 150},
        {configPathButton, ControlClass::Button,
         byLanguage<std::string>("&Enter path", "&Pfad eingeben"), button, 72, 360, 125, 30},
        {configExitButton, ControlClass::Button, byLanguage<std::string>("&Exit", "&Schließen"),
         button, 392, 360, 125, 30},
        {configLanguageLabel, ControlClass::Static,
         byLanguage<std::string>("Language:", "Sprache:"), styleLeft, 72, 326, 200, 20},
        {configEnglishButton, ControlClass::Button, "English",
         styleAutoRadio | styleGroup | styleTabStop, 232, 325, 75, 20},
        {configGermanButton, ControlClass::Button, "Deutsch", styleAutoRadio | styleTabStop, 392,
         325, 75, 20},
        {configLanguageFrame, ControlClass::Static, "", styleBlackFrame, 5, 320, 570, 30},
    };
}

} // namespace

// switchLanguage destroys the dialog and builds it again, so a fresh description is enough to
// change the caption and all control texts together.
DialogSpec configDialogSpec() {
    int screenW, screenH;
    screenSize(screenW, screenH);
    DialogSpec layout;
    layout.number = 4;
    layout.caption = byLanguage<std::string>("Qorvel Screensaver", "Qorvel Bildschirmschoner");
    layout.width = 589;
    layout.height = 425;
    // Half of the space left over goes to each side, so the 589 and 425 here must match width and
    // height above. On a 1024 by 768 screen this gives x = 435 / 2 = 217 and y = 343 / 2 = 171. A
    // screen smaller than the dialog gives a negative position.
    layout.x = (screenW - 589) / 2;
    layout.y = (screenH - 425) / 2;
    layout.style = dialogCaption | dialogSystemMenu | dialogModalFrame;
    layout.fontFace = "Arial";
    layout.fontHeight = 13;
    layout.controls = configControls();
    return layout;
}
