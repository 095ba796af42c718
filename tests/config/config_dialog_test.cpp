// Dialog 4's description and the help text in both languages.
#include "config/config_dialog.h"
#include "config/config_layout.h"
#include "config/help_text.h"
#include "records/startup.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

struct Expected {
    int id;
    ControlClass kind;
    uint32_t style;
    int x, y, w, h;
    const char* german;
    const char* english;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return out;
}

void useLanguage(bool german) {
    settings.settingsFlags = german ? defaultSettingsFlags : defaultSettingsFlags & ~flagGerman;
    startup.versionText = "Version 2.0";
    startup.sceneFolder = "/srv/scenes/";
}

} // namespace

TEST(ConfigDialog, ControlsInOrderWithTheirTextsStylesAndPlaces) {
    const uint32_t button = stylePushButton | styleTabStop;
    const std::vector<Expected> table = {
        {100, ControlClass::Static, styleBlackFrame, 5, 5, 570, 155, "", ""},
        {101, ControlClass::Static, styleCentre, 15, 10, 550, 25, "Version 2.0", "Version 2.0"},
        {102, ControlClass::Static, styleCentre, 10, 35, 555, 20, nullptr, nullptr},
        {103, ControlClass::Static, styleCentre, 10, 55, 555, 20, nullptr, nullptr},
        {104, ControlClass::Static, styleCentre, 10, 85, 555, 20, nullptr, nullptr},
        {105, ControlClass::Static, styleCentre, 10, 115, 555, 20, nullptr, ""},
        {106, ControlClass::Static, styleCentre, 10, 135, 555, 20, "", nullptr},
        {107, ControlClass::Edit,
         styleMultiLine | styleCentre | styleAutoVScroll | styleVScrollBar | styleBorder, 5, 165,
         570, 150, "Text", "Text"},
        {110, ControlClass::Button, button, 72, 360, 125, 30, "&Pfad eingeben", "&Enter path"},
        {109, ControlClass::Button, button, 392, 360, 125, 30, "&Schließen", "&Exit"},
        {112, ControlClass::Static, styleLeft, 72, 326, 200, 20, "Sprache:", "Language:"},
        {113, ControlClass::Button, styleAutoRadio | styleGroup | styleTabStop, 232, 325, 75, 20,
         "English", "English"},
        {114, ControlClass::Button, styleAutoRadio | styleTabStop, 392, 325, 75, 20, "Deutsch",
         "Deutsch"},
        {115, ControlClass::Static, styleBlackFrame, 5, 320, 570, 30, "", ""},
    };
    for (bool german : {true, false}) {
        SCOPED_TRACE(german ? "German" : "English");
        useLanguage(german);
        const DialogSpec layout = configDialogSpec();
        EXPECT_EQ(layout.number, 4);
        EXPECT_EQ(layout.caption, german ? "Qorvel Bildschirmschoner" : "Qorvel Screensaver");
        // Centred on the 640 x 480 headless screen, halves rounded toward zero.
        EXPECT_EQ(layout.x, 25);
        EXPECT_EQ(layout.y, 27);
        EXPECT_EQ(layout.width, 589);
        EXPECT_EQ(layout.height, 425);
        EXPECT_EQ(layout.style, uint32_t(dialogCaption | dialogSystemMenu | dialogModalFrame));
        EXPECT_EQ(layout.fontFace, "Arial");
        EXPECT_EQ(layout.fontHeight, 13);
        ASSERT_EQ(layout.controls.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            const ControlSpec& c = layout.controls[i];
            const Expected& e = table[i];
            SCOPED_TRACE(e.id);
            EXPECT_EQ(c.id, e.id);
            EXPECT_EQ(c.kind, e.kind);
            EXPECT_EQ(c.style, e.style);
            EXPECT_EQ(c.x, e.x);
            EXPECT_EQ(c.y, e.y);
            EXPECT_EQ(c.width, e.w);
            EXPECT_EQ(c.height, e.h);
            const char* text = german ? e.german : e.english;
            if (text)
                EXPECT_EQ(c.text, text);
            else
                EXPECT_FALSE(c.text.empty()) << "a notice of our own";
        }
    }
}

TEST(ConfigDialog, HelpTextGivesTheFixedLinesAndTheFolder) {
    struct Case {
        bool german;
        std::vector<std::string> opening; // contents and section 1 up to its last two lines
        const char* heading2;
        const char* heading3;
    };
    const std::vector<Case> cases = {
        {true,
         {"1. Bedienung",
          "2. Wie erstelle ich selbst 3D-Objekte?",
          "3. Wo bekomme ich das 3D-Modellierprogramm \"Qorvel\"?",
          "",
          "",
          "1. Bedienung:",
          "",
          "Die Bedienung des Qorvel-Bildschirmschoners ist denkbar einfach:",
          "Sie speichern eine beliebige Datei im QZL-Format (Format von",
          "Qorvel) unter dem Namen \"DEMO.QZL\" im Ordner /srv/scenes/",
          "(der aktuell angemeldete 3D-Ordner, kann hier im Dialog geändert werden).",
          "Wenn Sie nun den Bildschirmschoner aktivieren, wird automatisch diese",
          "Datei gestartet. Falls Blickoptionen (\"OPTIONS\") enthalten sind,",
          "werden diese als Filmsequenz abgespielt. Falls nicht, wird das",
          "Objekt zufällig bewegt. Falls keine Datei \"DEMO.QZL\" gefunden wurde",
          "aber andere QZL-Dateien, so werden diese nacheinander vorgespielt",
          "(Standardoption",
          "Die Einstellung von Programmoptionen wie Farben, Sprache, Schattierung",
          "usw. ist möglich, und zwar über das Hauptprogramm \"Qorvel\".",
          "Die zugehörige Parameterdatei wird auch vom Qorvel-Bildschirmschoner"},
         "2. Wie erstelle ich selbst 3D-Objekte?",
         "3. Wo bekomme ich das Sharewarepaket \"Qorvel\"?"},
        {false,
         {"1. Quick reference",
          "2. How can I quickly create my own 3D-objects?",
          "3. Where can I get \"Qorvel\" WYSIWYG 3D-modeller?",
          "",
          "",
          "1. Quick reference:",
          "",
          "The use of your Qorvel-Screensaver is very simple:",
          "You save any file in QZL-format (format of Qorvel) and name it",
          "\"DEMO.QZL\". It should be located in the selected folder",
          "/srv/scenes/ (can be modified in Config-Dialog).",
          "If you now activate the Saver (i.e. by clicking it), the QZL-file DEMO.QZL",
          " will be loaded and started automatically. If viewing options are available",
          " (\"OPTIONS\"), they will be displayed as a movie. If not, the object",
          "will be moved by a random procedure. If no file \"DEMO.QZL\" was found",
          "but other QZL-files, they will all be displayed one by one sequentially",
          "(default setting).",
          "Tuning of any options like colors, language, shades a.s.o. is",
          "possible from within the main program \"Qorvel\" (see 3).",
          "The parameter ini file is also read and used by your Saver. If you don't"},
         "2. How can I quickly create my own 3D-objects?",
         "3. Where can I get \"Qorvel\" shareware?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.german ? "German" : "English");
        useLanguage(c.german);
        const std::vector<std::string> got = lines(helpText());
        ASSERT_GT(got.size(), c.opening.size() + 2);
        for (size_t i = 0; i < c.opening.size(); ++i)
            EXPECT_EQ(got[i], c.opening[i]) << i;

        // Section 1 closes with two lines pointing to section 3, then the sections follow,
        // each after two empty lines: heading, empty line, five lines (section 2), text (3).
        size_t at = c.opening.size();
        EXPECT_FALSE(got[at].empty());
        EXPECT_NE((got[at] + got[at + 1]).find(" 3"), std::string::npos) << "refers to section 3";
        at += 2;
        const std::vector<std::string> section2Start = {"", "", c.heading2, ""};
        for (const std::string& line : section2Start)
            EXPECT_EQ(got[at++], line);
        for (int k = 0; k < 5; ++k)
            EXPECT_FALSE(got[at++].empty()) << "section 2 line " << k;
        const std::vector<std::string> section3Start = {"", "", c.heading3, ""};
        for (const std::string& line : section3Start)
            EXPECT_EQ(got[at++], line);
        ASSERT_LT(at, got.size());
        for (; at < got.size(); ++at)
            EXPECT_FALSE(got[at].empty());
    }
}
