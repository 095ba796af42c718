// Headless dialogs: controls kept in memory, input from the script, state dumped to stderr.
#include "platform/internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::internal {

namespace {

// Runs dialogs entirely in memory, with a script in place of the user. A dialog is created from
// its layout and gets a handle, and the other calls look that handle up and do nothing, or return
// an empty result, when it is not alive. Each poll takes one script action, applies it to the
// given dialog and returns the resulting event. Changes to text and check marks are printed to
// stderr when dumping is switched on. The position in the script is shared by all dialogs, so each
// continues where the last one stopped.
struct HeadlessControl {
    std::string text;
    bool checked = false;
};

struct HeadlessDialog {
    DialogSpec layout;
    std::vector<HeadlessControl> controls; // parallel to layout.controls
    // Changed only to the id of a control in the layout, so typing has no target until a focus
    // call names an edit field.
    int focusId = 0;
    // False in a default-constructed dialog, which is how destroying one marks its slot as free.
    bool alive = false;
};

// Handle = index + 1. A destroyed dialog's slot is emptied and taken by the next one, so a
// saver that shows a progress window for every scene keeps no more than one.
std::vector<HeadlessDialog> dialogs;
// It only moves forward, so a script line is used at most once.
size_t nextAction = 0; // the script line the next dialog pass takes

bool dumping() {
    const char* flag = std::getenv("QZSAVER_DUMP_DIALOG");
    return flag && std::strcmp(flag, "1") == 0;
}

// The pointer leads into the vector, so it must not be kept across a create call, which may move
// the elements.
HeadlessDialog* find(DialogHandle handle) {
    if (handle < 1 || handle > int(dialogs.size()) || !dialogs[handle - 1].alive) return nullptr;
    return &dialogs[handle - 1];
}

// The index of control ID in the dialog, or -1.
int indexOf(const HeadlessDialog& dialog, int id) {
    for (size_t i = 0; i < dialog.layout.controls.size(); ++i)
        if (dialog.layout.controls[i].id == id) return int(i);
    return -1;
}

void dumpControl(const HeadlessDialog& dialog, int index) {
    if (!dumping()) return;
    // Indexed by the numeric value of the control's kind, so the names must stay in the order of
    // that enumeration.
    static const char* const classNames[] = {"static", "edit", "button"};
    const ControlSpec& c = dialog.layout.controls[index];
    std::fprintf(stderr, "control: %d %s %d %d %d %d %d %s\n", c.id, classNames[int(c.kind)], c.x,
                 c.y, c.width, c.height, dialog.controls[index].checked ? 1 : 0,
                 displayText(oneLine(dialog.controls[index].text)).c_str());
    std::fflush(stderr);
}

void check(HeadlessDialog& dialog, int index, bool checked) {
    // An unchanged mark prints nothing, so choosing another radio button dumps only the controls
    // that really changed.
    if (dialog.controls[index].checked == checked) return;
    dialog.controls[index].checked = checked;
    dumpControl(dialog, index);
}

DialogHandle create(const DialogSpec& layout) {
    HeadlessDialog dialog;
    dialog.layout = layout;
    dialog.alive = true;
    for (const ControlSpec& c : layout.controls)
        dialog.controls.push_back({c.text, false});
    size_t slot = 0;
    // Takes the lowest free slot. With dialogs 1 and 2 open, destroying 1 makes the next handle 1
    // again, so an old handle can come to mean a new dialog.
    while (slot < dialogs.size() && dialogs[slot].alive)
        ++slot;
    if (slot == dialogs.size()) dialogs.emplace_back();
    dialogs[slot] = std::move(dialog);
    const HeadlessDialog& made = dialogs[slot];
    if (dumping()) {
        std::fprintf(stderr, "dialog: %d %s %d %d %d %d\n", layout.number,
                     displayText(oneLine(layout.caption)).c_str(), layout.x, layout.y, layout.width,
                     layout.height);
        // The starting state of all controls is dumped once; later lines report changes.
        for (size_t i = 0; i < made.controls.size(); ++i)
            dumpControl(made, int(i));
    }
    return DialogHandle(slot + 1);
}

void show(DialogHandle) {}

void setText(DialogHandle handle, int id, const std::string& text) {
    HeadlessDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index < 0) return;
    // Text set by the program is not cut to the control's maxLength; only typed text is.
    dialog->controls[index].text = text;
    dumpControl(*dialog, index);
}

std::string text(DialogHandle handle, int id) {
    HeadlessDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    return index < 0 ? std::string() : dialog->controls[index].text;
}

void setChecked(DialogHandle handle, int id, bool checked) {
    HeadlessDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index >= 0) check(*dialog, index, checked);
}

bool checked(DialogHandle handle, int id) {
    HeadlessDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    return index >= 0 && dialog->controls[index].checked;
}

void focus(DialogHandle handle, int id) {
    // An id that is not in this dialog leaves the focus where it was.
    if (HeadlessDialog* dialog = find(handle); dialog && indexOf(*dialog, id) >= 0)
        dialog->focusId = id;
}

void destroy(DialogHandle handle) {
    // Overwriting the slot keeps the other handles valid, since no element is moved or erased. A
    // second destroy finds nothing alive and has no effect.
    if (HeadlessDialog* dialog = find(handle)) *dialog = HeadlessDialog{};
}

void ignored(const ScriptAction& action, const char* why) {
    std::fprintf(stderr, "script: %s %s ignored: %s\n", action.action.c_str(), action.args.c_str(),
                 why);
    std::fflush(stderr);
}

// A press of button INDEX: automatic radio buttons check themselves and clear their group.
DialogEvent press(HeadlessDialog& dialog, int index) {
    const ControlSpec& button = dialog.layout.controls[index];
    if (button.style & styleAutoRadio) {
        // Each id must belong to this layout, since the index found for it is used directly. Only
        // the pressed button ends up checked.
        for (int id : radioGroup(dialog.layout, button.id))
            check(dialog, indexOf(dialog, id), id == button.id);
    }
    return {button.id, false};
}

DialogEvent click(HeadlessDialog& dialog, const ScriptAction& action) {
    // An argument that does not start with a number becomes 0 and is refused unless a button has
    // that id.
    const int index = indexOf(dialog, std::atoi(action.args.c_str()));
    if (index < 0 || dialog.layout.controls[index].kind != ControlClass::Button) {
        ignored(action, "no such button in this dialog");
        return {};
    }
    return press(dialog, index);
}

DialogEvent enter(HeadlessDialog& dialog, const ScriptAction& action) {
    const int focused = indexOf(dialog, dialog.focusId);
    // A focused push button takes precedence over the default button; any other focus, or none,
    // falls through to the first default button in layout order.
    if (focused >= 0 && (dialog.layout.controls[focused].style & stylePushButton))
        return press(dialog, focused);
    for (size_t i = 0; i < dialog.layout.controls.size(); ++i)
        if (dialog.layout.controls[i].style & styleDefaultButton) return press(dialog, int(i));
    ignored(action, "no default button");
    return {};
}

void typeText(HeadlessDialog& dialog, const ScriptAction& action, bool clearing) {
    const int index = indexOf(dialog, dialog.focusId);
    if (index < 0 || dialog.layout.controls[index].kind != ControlClass::Edit) {
        ignored(action, "no edit field has the focus");
        return;
    }
    std::string& text = dialog.controls[index].text;
    text = clearing ? std::string() : text + action.args;
    // The limit applies to the whole text after appending: with limit 5, typing "defg" after "abc"
    // leaves "abcde". Zero or less means no limit.
    if (const int limit = dialog.layout.controls[index].maxLength; limit > 0)
        text = firstCharacters(text, size_t(limit));
    dumpControl(dialog, index);
}

DialogEvent poll(DialogHandle handle) {
    HeadlessDialog* dialog = find(handle);
    const std::vector<ScriptAction>& script = scriptActions();
    // A script that has run out closes the dialog, so a loop that polls it does not wait for input
    // that can never come.
    if (!dialog || nextAction >= script.size()) return {0, true};
    // The line is consumed before it is examined, so an ignored action is not tried again. Its
    // frame number plays no part here: each poll takes the next line in file order.
    const ScriptAction& action = script[nextAction++];
    if (action.action == "click") return click(*dialog, action);
    if (action.action == "enter") return enter(*dialog, action);
    if (action.action == "type" || action.action == "clear")
        typeText(*dialog, action, action.action == "clear");
    else if (action.action == "close" && (dialog->layout.style & dialogSystemMenu))
        return {0, true};
    else if (action.action == "close")
        ignored(action, "this dialog has no system menu");
    else
        ignored(action, "not a dialog action");
    // Typing, clearing and ignored actions give an empty event, which leaves the dialog open.
    return {};
}

} // namespace

// The entries are matched by position, so their order must follow the members of DialogBackend.
const DialogBackend headlessDialogBackend = {create,  show,  setText, text, setChecked,
                                             checked, focus, destroy, poll};

} // namespace platform::internal
