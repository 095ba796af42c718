// Dialog 4's description and the help text in both languages.
#include "config/config_dialog.h"
#include "config/config_layout.h"
#include "config/help_text.h"
#include "records/startup.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace platform;

namespace {

// Checks configDialogSpec() and helpText() against fixed expectations, once in German and once in
// English. Neither call takes an argument, so useLanguage() must set the global settings and
// startup values before each. The dialog test compares the controls with a table of Expected rows,
// position by position. The help text test cuts the text into lines and follows its sections by
// index, checking fixed lines exactly and the prose only for being there.
struct Expected {
    int id;
    ControlClass kind;
    uint32_t style;
    int x, y, w, h;
    // In either language, nullptr asks only for some non-empty text, while "" demands an empty
    // one.
    const char* german;
    const char* english;
};

// Splits at each CR LF and drops the separators: "a\r\n\r\n" gives "a" and "", with start ending
// at 5, the text's size. A tail without CR LF is reported as a failure and left out of the result.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return out;
}

// Writes globals that outlive the test, so each pass sets all three again. English differs from
// the defaults by the cleared flagGerman alone.
void useLanguage(bool german) {
    settings.settingsFlags = german ? defaultSettingsFlags : defaultSettingsFlags & ~flagGerman;
    startup.versionText = "Version 2.0";
    startup.sceneFolder = "/srv/scenes/";
}

} // namespace

TEST(ConfigDialog, ControlsInOrderWithTheirTextsStylesAndPlaces) {
    const uint32_t button = stylePushButton | styleTabStop;
    // The rows stand in the order of the dialog's controls, not by id: 110 comes before 109, and
    // 107 before both.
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
        // The halves are (640 - 589) / 2 = 25.5, giving 25, and (480 - 425) / 2 = 27.5, giving 27.
        EXPECT_EQ(layout.y, 27);
        EXPECT_EQ(layout.width, 589);
        EXPECT_EQ(layout.height, 425);
        EXPECT_EQ(layout.style, uint32_t(dialogCaption | dialogSystemMenu | dialogModalFrame));
        EXPECT_EQ(layout.fontFace, "Arial");
        EXPECT_EQ(layout.fontHeight, 13);
        // Fatal on a mismatch, because the loop below indexes both lists with the same i.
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

// The help text's shape and the lines that carry its meaning: the contents, the headings and
// the line that names the folder. The prose between them is help_text.cpp's own.
TEST(ConfigDialog, HelpTextGivesTheFixedLinesAndTheFolder) {
    struct Case {
        bool german;
        std::vector<std::string> contents; // the headings of sections 1 to 3
        const char* heading1;
        const char* folderLine;
        // Worded differently from the third contents entry, so it can't be taken from there as
        // section 2's heading is.
        const char* heading3;
    };
    const std::vector<Case> cases = {
        {true,
         {"1. Bedienung", "2. Wie erstelle ich selbst 3D-Objekte?",
          "3. Wo bekomme ich das 3D-Modellierprogramm \"Qorvel\"?"},
         "1. Bedienung:",
         "Qorvel) unter dem Namen \"DEMO.QZL\" im Ordner /srv/scenes/",
         "3. Wo bekomme ich das Sharewarepaket \"Qorvel\"?"},
        {false,
         {"1. Quick reference", "2. How can I quickly create my own 3D-objects?",
          "3. Where can I get \"Qorvel\" WYSIWYG 3D-modeller?"},
         "1. Quick reference:",
         "/srv/scenes/ (can be modified in Config-Dialog).",
         "3. Where can I get \"Qorvel\" shareware?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.german ? "German" : "English");
        useLanguage(c.german);
        const std::vector<std::string> got = lines(helpText());
        // Matches whole lines only and returns got.size() when there is none, so the callers'
        // upper bounds also catch a missing line.
        auto find = [&](const std::string& line, size_t from) {
            return size_t(std::find(got.begin() + long(from), got.end(), line) - got.begin());
        };
        // The contents, two empty lines, then section 1 under its heading.
        std::vector<std::string> opening = c.contents;
        // Three contents lines and these four make seven, so section 1's text starts at index 7.
        for (const char* line : {"", "", c.heading1, ""})
            opening.push_back(line);
        ASSERT_GT(got.size(), opening.size());
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(opening.size())),
                  opening);

        // Section 1 runs without an empty line up to section 2, names the folder in one line
        // (and nowhere else), and closes with two lines pointing to section 3.
        const size_t section2 = find(c.contents[1], opening.size());
        ASSERT_LT(section2 + 8, got.size()) << "section 2 after section 1";
        const size_t folderAt = find(c.folderLine, opening.size());
        // section2 - 2 is the first of the two empty lines before section 2, so the folder must be
        // named inside section 1.
        EXPECT_LT(folderAt, section2 - 2);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(i == folderAt || got[i].find("/srv/scenes/") == std::string::npos) << i;
        for (size_t i = opening.size(); i < section2 - 2; ++i)
            EXPECT_FALSE(got[i].empty()) << "section 1 line " << i;
        // The two lines are joined so that the reference may stand in either.
        EXPECT_NE((got[section2 - 4] + got[section2 - 3]).find(" 3"), std::string::npos)
            << "refers to section 3";

        // Sections 2 and 3 each after two empty lines: heading, empty line, five lines of
        // section 2, then section 3 to the end.
        size_t at = section2 - 2;
        for (const char* line : {"", "", c.contents[1].c_str(), ""})
            EXPECT_EQ(got[at++], line);
        for (int k = 0; k < 5; ++k)
            EXPECT_FALSE(got[at++].empty()) << "section 2 line " << k;
        for (const char* line : {"", "", c.heading3, ""})
            EXPECT_EQ(got[at++], line);
        // Section 3 needs at least one line of text; without this the last loop could pass without
        // checking anything.
        ASSERT_LT(at, got.size());
        for (; at < got.size(); ++at)
            EXPECT_FALSE(got[at].empty());
    }
}
