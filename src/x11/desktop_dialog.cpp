// Desktop dialogs: one FLTK window per dialog, one widget per control.
#include "x11/desktop.h"
#include "x11/desktop_controls.h"
#include "platform/internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/x.H>

#include <deque>
#include <list>
#include <memory>

namespace platform::internal {

namespace {

// Builds FLTK windows from dialog layouts and lets the caller drive them by handle and control id.
// create makes the widgets and stores the dialog in a shared table; the other calls look it up
// there and do nothing, or return an empty result, when the handle or id is unknown. User actions
// flow the other way: widget callbacks only update radio buttons and queue events, and poll runs
// the FLTK loop and hands the events out one at a time. A dialog stays hidden until show, and its
// handle must not be used after destroy, since a later dialog can get the same one.
struct DesktopDialog;

// What a widget's callback needs to find its control.
struct ControlRef {
    // Points at the heap object held by the table, which stays in place when the table grows.
    DesktopDialog* dialog;
    int index;
};

// One dialog's state. The FLTK window owns the widgets, so the pointers here are only borrowed and
// die with it. An index found in layout.controls serves for widgets and refs too, so the three
// must keep the same order and length.
struct DesktopDialog {
    DialogSpec layout;
    Fl_Double_Window* window = nullptr;
    std::vector<Fl_Widget*> widgets; // parallel to layout.controls
    std::vector<ControlRef> refs;    // parallel to layout.controls, never resized after creation
    std::deque<DialogEvent> pending; // notifications not yet taken by pollDialog
};

// Handle = index + 1; a destroyed dialog's slot is taken by the next one.
std::vector<std::unique_ptr<DesktopDialog>> dialogs;

DesktopDialog* find(DialogHandle handle) {
    // Handles start at 1, so 0 can stand for no dialog, as for a layout without an owner. A
    // destroyed dialog's slot holds null and gives the same answer.
    if (handle < 1 || handle > int(dialogs.size())) return nullptr;
    return dialogs[handle - 1].get();
}

int indexOf(const DesktopDialog& dialog, int id) {
    for (size_t i = 0; i < dialog.layout.controls.size(); ++i)
        if (dialog.layout.controls[i].id == id) return int(i);
    return -1;
}

// The FLTK font of a face name ("Arial" resolves through fontconfig, to Liberation Sans
// where Arial itself is not installed). No face: the default dialog font, a bold sans.
Fl_Font fontOf(const std::string& face) {
    if (face.empty()) return FL_HELVETICA_BOLD;
    // FLTK keeps the name pointer it is given, so the strings must neither move nor go. A list
    // leaves its elements in place as it grows, which a vector would not.
    static std::list<std::pair<std::string, std::string>> faces; // face, FLTK name (kept alive)
    // Faces are numbered in order of first use: the first gets FL_FREE_FONT, the second
    // FL_FREE_FONT + 1. After a search without a match, slot is the next free number.
    int slot = 0;
    for (const auto& known : faces) {
        if (known.first == face) return Fl_Font(FL_FREE_FONT + slot);
        ++slot;
    }
    faces.push_back({face, " " + face}); // the leading blank asks for the regular style
    Fl::set_font(Fl_Font(FL_FREE_FONT + slot), faces.back().second.c_str());
    return Fl_Font(FL_FREE_FONT + slot);
}

void controlPressed(Fl_Widget*, void* data) {
    const ControlRef& ref = *static_cast<ControlRef*>(data);
    DesktopDialog& dialog = *ref.dialog;
    const ControlSpec& control = dialog.layout.controls[ref.index];
    // A round button toggles by itself, so pressing the one already on would turn it off; setting
    // the whole group turns it on again. This comes before the event is queued, so whoever takes
    // the event reads the new state.
    if (control.style & styleAutoRadio) {
        for (int id : radioGroup(dialog.layout, control.id))
            static_cast<Fl_Button*>(dialog.widgets[indexOf(dialog, id)])->value(id == control.id);
    }
    dialog.pending.push_back({control.id, false});
}

// The window frame's close box. Escape, which FLTK also reports here, closes nothing.
void windowClosed(Fl_Widget*, void* data) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    DesktopDialog& dialog = *static_cast<DesktopDialog*>(data);
    // The window is not hidden here: it stays up until the caller takes the event and destroys the
    // dialog. Without a system menu the request is dropped.
    if (dialog.layout.style & dialogSystemMenu) dialog.pending.push_back({0, true});
}

// The new widget joins the current FLTK group, which is the window create is building. setText,
// text and focus repeat these tests to choose their casts, so a change of widget type here has to
// be made there too.
Fl_Widget* makeControl(const ControlSpec& c, Fl_Font font, int size) {
    Fl_Widget* widget = nullptr;
    if (c.kind == ControlClass::Static && (c.style & styleBlackFrame)) {
        widget = new Fl_Box(FL_BORDER_FRAME, c.x, c.y, c.width, c.height, nullptr);
        widget->color(FL_BLACK);
    } else if (c.kind == ControlClass::Static) {
        auto* label = new TextLabel(c.x, c.y, c.width, c.height, c.style & styleCentre);
        label->setText(displayText(c.text));
        widget = label;
    } else if (c.kind == ControlClass::Edit && (c.style & styleMultiLine)) {
        auto* view = new TextView(c.x, c.y, c.width, c.height, c.style & styleCentre);
        // The view wraps its text in setText, so its font comes first; a label wraps when drawn
        // and can get its font at the end.
        view->labelfont(font);
        view->labelsize(size);
        view->setText(displayText(c.text));
        widget = view;
    } else if (c.kind == ControlClass::Edit) {
        auto* input = new Fl_Input(c.x, c.y, c.width, c.height);
        input->textfont(font);
        input->textsize(size);
        if (c.maxLength > 0) input->maximum_size(c.maxLength);
        input->value(displayText(c.text).c_str());
        widget = input;
    } else if (c.style & styleAutoRadio) {
        widget = new Fl_Round_Button(c.x, c.y, c.width, c.height);
        widget->copy_label(displayText(c.text).c_str());
    } else {
        widget = new PushButton(c.x, c.y, c.width, c.height, c.style & styleDefaultButton);
        widget->copy_label(displayText(c.text).c_str());
    }
    widget->labelfont(font);
    widget->labelsize(size);
    // Keeps Tab from stopping at this control.
    if (!(c.style & styleTabStop)) widget->visible_focus(0);
    return widget;
}

DialogHandle create(const DialogSpec& layout) {
    fl_open_display(); // text widgets measure their lines when they get a text
    auto dialog = std::make_unique<DesktopDialog>();
    dialog->layout = layout;
    // The layout's size takes in the caption and frame, while FLTK's is the client area alone.
    // Were frameWidth 3 and captionHeight 20, a 300 x 200 layout would give 294 x 174.
    const int clientW = layout.width - 2 * frameWidth;
    const int clientH = layout.height - captionHeight - 2 * frameWidth;
    Fl_Group::current(nullptr); // a top-level window, never a child of one being built
    auto* window = new Fl_Double_Window(layout.x + frameWidth,
                                        layout.y + captionHeight + frameWidth, clientW, clientH);
    window->copy_label(displayText(layout.caption).c_str());
    // Equal minimum and maximum sizes keep the window from being resized.
    window->size_range(clientW, clientH, clientW, clientH);
    window->callback(windowClosed, dialog.get());
    if (layout.style & dialogModal) window->set_modal();
    const Fl_Font font = fontOf(layout.fontFace);
    const int size = layout.fontHeight > 0 ? layout.fontHeight : 13;
    // The callbacks keep pointers into refs, so it must not reallocate while it is filled.
    dialog->refs.reserve(layout.controls.size());
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        Fl_Widget* widget = makeControl(layout.controls[i], font, size);
        dialog->refs.push_back({dialog.get(), int(i)});
        if (layout.controls[i].kind == ControlClass::Button)
            widget->callback(controlPressed, &dialog->refs.back());
        dialog->widgets.push_back(widget);
    }
    window->end();
    dialog->window = window;
    // The first empty slot is reused: with slots 0 and 2 taken, the new dialog goes into slot 1
    // and gets handle 2.
    size_t slot = 0;
    while (slot < dialogs.size() && dialogs[slot])
        ++slot;
    if (slot == dialogs.size()) dialogs.emplace_back();
    dialogs[slot] = std::move(dialog);
    return DialogHandle(slot + 1);
}

// Lets a shown window paint now: the progress window must show its texts while a file
// loads and no event loop runs.
void paint(const DesktopDialog& dialog) {
    // Fl::check also handles waiting input, so a button press may be queued during a mere text
    // change; it waits in pending for the next poll.
    if (dialog.window->shown()) Fl::check();
}

void show(DialogHandle handle) {
    DesktopDialog* dialog = find(handle);
    if (!dialog) return;
    const DesktopDialog* owner = find(dialog->layout.owner);
    showDialogWindow(dialog->window, dialog->layout.style & dialogSystemMenu,
                     owner ? owner->window : nullptr);
    // The window must be on the screen before painting has an effect.
    dialog->window->wait_for_expose();
    paint(*dialog);
}

void setText(DialogHandle handle, int id, const std::string& text) {
    DesktopDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index < 0) return;
    Fl_Widget* widget = dialog->widgets[index];
    const ControlSpec& c = dialog->layout.controls[index];
    const std::string shown = displayText(text);
    if (c.kind == ControlClass::Static && !(c.style & styleBlackFrame))
        static_cast<TextLabel*>(widget)->setText(shown);
    else if (c.kind == ControlClass::Edit && (c.style & styleMultiLine))
        static_cast<TextView*>(widget)->setText(shown);
    else if (c.kind == ControlClass::Edit)
        static_cast<Fl_Input*>(widget)->value(shown.c_str());
    else if (c.kind == ControlClass::Button)
        widget->copy_label(shown.c_str());
    widget->redraw();
    paint(*dialog);
}

std::string text(DialogHandle handle, int id) {
    DesktopDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index < 0) return {};
    Fl_Widget* widget = dialog->widgets[index];
    const ControlSpec& c = dialog->layout.controls[index];
    if (c.kind == ControlClass::Static && !(c.style & styleBlackFrame))
        return static_cast<TextLabel*>(widget)->text();
    if (c.kind == ControlClass::Edit && (c.style & styleMultiLine))
        return static_cast<TextView*>(widget)->text();
    if (c.kind == ControlClass::Edit) return static_cast<Fl_Input*>(widget)->value();
    return widget->label() ? widget->label() : "";
}

void setChecked(DialogHandle handle, int id, bool checked) {
    DesktopDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index < 0 || dialog->layout.controls[index].kind != ControlClass::Button) return;
    // Sets this one button and queues no event; the others of a radio group keep their state.
    static_cast<Fl_Button*>(dialog->widgets[index])->value(checked);
    paint(*dialog);
}

bool checked(DialogHandle handle, int id) {
    DesktopDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index < 0 || dialog->layout.controls[index].kind != ControlClass::Button) return false;
    return static_cast<Fl_Button*>(dialog->widgets[index])->value() != 0;
}

void focus(DialogHandle handle, int id) {
    DesktopDialog* dialog = find(handle);
    const int index = dialog ? indexOf(*dialog, id) : -1;
    if (index < 0) return;
    Fl_Widget* widget = dialog->widgets[index];
    // The input may move its caret when it gains the focus, so the caret is placed afterwards.
    widget->take_focus();
    if (dialog->layout.controls[index].kind == ControlClass::Edit &&
        !(dialog->layout.controls[index].style & styleMultiLine)) {
        auto* input = static_cast<Fl_Input*>(widget);
        input->position(input->size()); // the caret at the end, nothing selected
    }
}

void destroy(DialogHandle handle) {
    DesktopDialog* dialog = find(handle);
    if (!dialog) return;
    // Deletes the child widgets too. The flush then sends the removal to the display without
    // waiting for an event loop, and the struct goes last because the widgets' callbacks point
    // into it.
    delete dialog->window;
    Fl::flush();
    dialogs[handle - 1].reset();
}

DialogEvent poll(DialogHandle handle) {
    DesktopDialog* dialog = find(handle);
    // An unknown handle reads as closed, so a loop waiting for the close ends.
    if (!dialog) return {0, true};
    // Waits at most 20 ms, and only with nothing queued. Callbacks run inside this wait and may
    // fill the queue, hence the second test; an empty event means that nothing happened yet.
    if (dialog->pending.empty()) Fl::wait(0.02);
    if (dialog->pending.empty()) return {};
    const DialogEvent event = dialog->pending.front();
    dialog->pending.pop_front();
    return event;
}

} // namespace

// The entries are matched by position, so their order must follow the fields of DialogBackend.
const DialogBackend desktopDialogBackend = {create,  show,  setText, text, setChecked,
                                            checked, focus, destroy, poll};

} // namespace platform::internal
