// Desktop message boxes and the busy cursor.
#include "platform/desktop.h"

#include "platform/internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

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

void desktopMessageBox(const std::string& text, const std::string& caption) {
    fl_open_display();
    hideSaverWindow();
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    fl_close = "OK";
    fl_message_title(displayText(caption).c_str());
    fl_message("%s", displayText(lines).c_str());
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
