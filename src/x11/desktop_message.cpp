// Desktop message boxes and the busy cursor.
#include "x11/desktop.h"

#include "x11/desktop_controls.h"
#include "platform/internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace platform::internal {

namespace {

bool cursorBusy = false;

void applyCursor(Fl_Window* window) {
    window->cursor(cursorBusy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

// Windows mapped while the busy cursor is on get it too (the progress window opens after the
// cursor has been set).
int onMap(void* event, void*) {
    const XEvent* x = static_cast<const XEvent*>(event);
    if (cursorBusy && x->type == MapNotify)
        if (Fl_Window* window = fl_find(x->xmap.window)) applyCursor(window);
    return 0;
}

} // namespace

namespace {

constexpr int messageMargin = 16;
constexpr int messageFontSize = 14;
constexpr int okWidth = 80, okHeight = 26;

void messageClosed(Fl_Widget*, void* done) {
    *static_cast<bool*>(done) = true;
}

} // namespace

// A box of our own rather than fl_message: that one opens under the pointer, which the saver
// has parked in a corner of the screen. This one is centred on the screen, as the system's
// boxes are.
void desktopMessageBox(const std::string& text, const std::string& caption) {
    fl_open_display();
    hideSaverWindow();
    int screenW = 0, screenH = 0;
    screenSize(screenW, screenH);

    fl_font(FL_HELVETICA, messageFontSize);
    const std::string shown = displayText(text);
    const int widest = std::max(okWidth, std::min(560, screenW - 4 * messageMargin));
    int textW = 0;
    const std::vector<std::string> lines = wrapLines(shown, widest);
    for (const std::string& line : lines)
        textW = std::max(textW, int(fl_width(line.c_str(), int(line.size()))) + 1);
    const int textH = int(lines.size()) * fl_height();
    const int clientW = std::max(textW, okWidth) + 2 * messageMargin;
    const int clientH = textH + okHeight + 3 * messageMargin;
    const int outerW = clientW + 2 * frameWidth;
    const int outerH = clientH + captionHeight + 2 * frameWidth;

    bool done = false;
    Fl_Group::current(nullptr);
    Fl_Double_Window window((screenW - outerW) / 2 + frameWidth,
                            (screenH - outerH) / 2 + captionHeight + frameWidth, clientW, clientH);
    window.copy_label(displayText(caption).c_str());
    auto* label = new TextLabel(messageMargin, messageMargin, clientW - 2 * messageMargin, textH,
                                lines.size() == 1);
    label->labelfont(FL_HELVETICA);
    label->labelsize(messageFontSize);
    label->setText(shown);
    auto* ok = new PushButton((clientW - okWidth) / 2, clientH - messageMargin - okHeight, okWidth,
                              okHeight, true);
    ok->label("OK");
    ok->labelsize(messageFontSize);
    ok->callback(messageClosed, &done);
    window.end();
    window.size_range(clientW, clientH, clientW, clientH);
    window.callback(messageClosed, &done); // the close box, or Escape
    window.set_modal();
    showDialogWindow(&window, true, nullptr);
    ok->take_focus();
    while (!done && window.shown())
        Fl::wait();
    window.hide();
    Fl::flush();
}

void desktopBusyCursor(bool busy) {
    static bool handlerAdded = false;
    fl_open_display();
    if (!handlerAdded) Fl::add_system_handler(onMap, nullptr);
    handlerAdded = true;
    cursorBusy = busy;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        applyCursor(window);
    Fl::flush();
}

} // namespace platform::internal
