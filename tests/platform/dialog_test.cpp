// The dialog rules both backends share, and the headless dialogs without a script.
#include "platform/internal.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks the rules for grouping radio buttons and cutting text by characters, then the life of a
// headless dialog from creation to reuse of its place. One layout serves both kinds of test: it
// goes straight to the grouping function as plain data, and through createDialog to get a handle.
// The handle tests depend on order, since what a handle answers changes once its dialog is
// destroyed.
DialogSpec radioSpec() {
    DialogSpec layout;
    const uint32_t radio = styleAutoRadio;
    // Order decides the groups: the one begun by 1 passes over the static 3 and still takes in 4.
    // The push button 5 begins a new group without being a member, so 6 stands alone until 7
    // begins the next.
    layout.controls = {
        {1, ControlClass::Button, "a", radio | styleGroup},
        {2, ControlClass::Button, "b", radio},
        {3, ControlClass::Static, "label", styleLeft},
        {4, ControlClass::Button, "c", radio},
        {5, ControlClass::Button, "push", stylePushButton | styleGroup},
        {6, ControlClass::Button, "d", radio},
        {7, ControlClass::Button, "e", radio | styleGroup},
    };
    return layout;
}

} // namespace

TEST(Dialogs, RadioGroupsRunFromOneGroupStyleToTheNext) {
    const struct {
        int id;
        std::vector<int> group;
    } cases[] = {
        {1, {1, 2, 4}}, {4, {1, 2, 4}}, {6, {6}}, {5, {6}}, {7, {7}}, {99, {}},
    };
    const DialogSpec layout = radioSpec();
    for (const auto& c : cases)
        EXPECT_EQ(internal::radioGroup(layout, c.id), c.group) << c.id;
}

// The count is in characters, not bytes: two characters of "äöü" are four bytes. A count past the
// end gives the whole text.
TEST(Dialogs, FirstCharactersCountsUtf8SequencesAsOne) {
    const struct {
        const char* text;
        size_t count;
        const char* expected;
    } cases[] = {
        {"abc", 2, "ab"}, {"abc", 5, "abc"}, {"äöü", 2, "äö"}, {"aß", 1, "a"}, {"", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(internal::firstCharacters(c.text, c.count), c.expected) << c.text;
}

TEST(Dialogs, HeadlessControlsKeepTheirStateAndLoopsEndWithoutAScript) {
    ASSERT_TRUE(headless());
    const DialogHandle dialog = createDialog(radioSpec());
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(controlText(dialog, 3), "label");
    setControlText(dialog, 3, "one\r\ntwo");
    EXPECT_EQ(controlText(dialog, 3), "one\r\ntwo");
    setControlChecked(dialog, 2, true);
    EXPECT_TRUE(controlChecked(dialog, 2));
    EXPECT_FALSE(controlChecked(dialog, 1));
    EXPECT_EQ(controlText(dialog, 42), "") << "an unknown id is no control";

    // No script: the loop is told the dialog closed, and the input box answers empty.
    const DialogEvent event = pollDialog(dialog);
    EXPECT_TRUE(event.closed);
    EXPECT_EQ(event.controlId, 0);
    EXPECT_EQ(inputBox("Caption", "Prompt", "/start/"), "");

    // The handle is used again on purpose after this: it must answer as closed and empty, not with
    // the old label.
    destroyDialog(dialog);
    EXPECT_TRUE(pollDialog(dialog).closed) << "a destroyed dialog stays closed";
    EXPECT_EQ(controlText(dialog, 3), "");
}

TEST(Dialogs, ADestroyedDialogsPlaceIsTakenByTheNextSoNothingPilesUp) {
    const DialogHandle kept = createDialog(radioSpec());
    const DialogHandle first = createDialog(radioSpec());
    destroyDialog(first);
    for (int scene = 0; scene < 1000; ++scene) {
        DialogSpec progress;
        progress.caption = "scene " + std::to_string(scene);
        progress.controls = {{101, ControlClass::Static, "Loading...", styleCentre}};
        const DialogHandle dialog = createDialog(progress);
        // The freed handle comes back each round, so a thousand dialogs in turn need one place.
        ASSERT_EQ(dialog, first) << "scene " << scene;
        EXPECT_EQ(controlText(dialog, 101), "Loading...");
        // Control 3 was in the layout first created under this handle; "label" here would be a
        // leftover.
        EXPECT_EQ(controlText(dialog, 3), "") << "nothing of the dialog before";
        destroyDialog(dialog);
    }
    EXPECT_NE(kept, first);
    EXPECT_EQ(controlText(kept, 3), "label") << "a live dialog keeps its place";
    destroyDialog(kept);
}
