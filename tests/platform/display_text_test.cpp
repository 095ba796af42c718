// Texts on their way to a human: UTF-8 kept, code page 1252 converted, the kept bytes untouched.
#include "platform/internal.h"
#include "platform/platform.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

// The choice is made once for the whole text: valid UTF-8 comes back byte for byte, and one
// invalid sequence has every byte converted from 1252. So E2 82, a euro sign cut short, becomes
// the two characters U+00E2 and U+201A.
TEST(DisplayText, KeepsUtf8AndConvertsAnythingElseFromCodePage1252) {
    // A hex escape takes in every hex digit after it, so a new row with a digit or a letter from a
    // to f right behind a byte needs its literal split there.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"Loading...\\n", "Loading...\\n"},
        {"Elemente z\xC3\xA4hlen.", "Elemente z\xC3\xA4hlen."},
        {"\xE2\x82\xAC 5, \xF0\x9F\x98\x80", "\xE2\x82\xAC 5, \xF0\x9F\x98\x80"},
        {"Elemente z\xE4hlen.", "Elemente z\xC3\xA4hlen."},
        {"Gro\xDF Datei", "Gro\xC3\x9F Datei"},
        {"\x80", "\xE2\x82\xAC"},
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81\x9D", "\xC2\x81\xC2\x9D"}, // undefined in 1252: their Latin-1 code points
        {"ab\xC3", "ab\xC3\x83"},         // a two-byte sequence cut short
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // overlong "/"
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate
        // One stray byte makes the whole text 1252, its UTF-8 looking part included.
        {"\xC3\xA4\xE4", "\xC3\x83\xC2\xA4\xC3\xA4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::displayText(c.text), c.expected) << c.text;
}

TEST(DisplayText, HeadlessMessagesAndDialogDumpsAreUtf8WhileControlsKeepTheirBytes) {
    // An ASSERT, since the rest of the test reads the message from stderr.
    ASSERT_TRUE(headless());
    testing::internal::CaptureStderr();
    // The caption is the second argument but is printed first, and the line break CR LF comes out
    // as a backslash and an n, which keeps the message on one line.
    messageBox("Gr\xFC\xDF\r\n\x80", "\xC4rger");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "message: \xC3\x84rger: Gr\xC3\xBC\xC3\x9F\\n\xE2\x82\xAC\n");

    ScopedEnv dump("QZSAVER_DUMP_DIALOG", "1");
    DialogSpec layout;
    layout.number = 8;
    layout.caption = "Z\xE4hlen";
    layout.controls = {{101, ControlClass::Static, "z\xC3\xA4hlen", styleLeft}};
    testing::internal::CaptureStderr();
    const DialogHandle dialog = createDialog(layout);
    // The same word as the layout's UTF-8 text, now as 1252 bytes: both control lines of the dump
    // must read alike.
    setControlText(dialog, 101, "z\xE4hlen");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dialog: 8 Z\xC3\xA4hlen 0 0 0 0\n"
              "control: 101 static 0 0 0 0 0 z\xC3\xA4hlen\n"
              "control: 101 static 0 0 0 0 0 z\xC3\xA4hlen\n");
    // The single byte E4 comes back, so the conversion touches only what is printed and not the
    // control's text.
    EXPECT_EQ(controlText(dialog, 101), "z\xE4hlen");
    destroyDialog(dialog);
}
