// Dialog calls routed to the backend of this run, and the rules both backends share.
#include "platform/platform.h"

#include "platform/window_backends.h"

namespace platform {

namespace internal {

// Forwards each public dialog call to the dialog table of the current backend, and holds two
// helpers that need no backend: one collects the radio buttons grouped with a control, the other
// cuts UTF-8 text by characters. No dialog state is kept here; the handle passes through
// unchanged.
std::vector<int> radioGroup(const DialogSpec& layout, int id) {
    std::vector<int> group;
    bool found = false;
    for (const ControlSpec& control : layout.controls) {
        if (control.style & styleGroup) {
            // A group runs up to the next styleGroup control. With radios 1 (styleGroup), 2 and
            // then 3 (styleGroup), id 2 gives {1, 2}: control 3 ends the search.
            if (found) break;
            group.clear();
        }
        if (control.kind == ControlClass::Button && (control.style & styleAutoRadio))
            group.push_back(control.id);
        if (control.id == id) found = true;
    }
    // An unknown id would otherwise return the last group of the layout.
    return found ? group : std::vector<int>{};
}

std::string firstCharacters(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        // Continuation bytes (10xxxxxx) belong to the character just counted, so a cut never
        // splits it: "éa" with count 1 keeps both bytes of "é".
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

} // namespace internal

namespace {
const internal::DialogBackend& backend() {
    return *internal::backend().dialogs;
}
} // namespace

DialogHandle createDialog(const DialogSpec& layout) {
    return backend().create(layout);
}
void showDialog(DialogHandle dialog) {
    backend().show(dialog);
}
void setControlText(DialogHandle dialog, int id, const std::string& text) {
    backend().setText(dialog, id, text);
}
std::string controlText(DialogHandle dialog, int id) {
    return backend().text(dialog, id);
}
void setControlChecked(DialogHandle dialog, int id, bool checked) {
    backend().setChecked(dialog, id, checked);
}
bool controlChecked(DialogHandle dialog, int id) {
    return backend().checked(dialog, id);
}
void focusControl(DialogHandle dialog, int id) {
    backend().focus(dialog, id);
}
void destroyDialog(DialogHandle dialog) {
    backend().destroy(dialog);
}
DialogEvent pollDialog(DialogHandle dialog) {
    return backend().poll(dialog);
}

} // namespace platform
