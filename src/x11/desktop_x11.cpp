// The desktop calls FLTK does not offer: pointer warp, window-manager states, raise and focus.
#include "x11/desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::internal {

namespace {

// Talks to the X server over FLTK's own display connection. Window states are requested by
// messages to the root window, while stacking, focus and pointer position go straight to the
// server. The calls taking an Fl_Window need it shown first, because fl_xid has no X window to
// give before that.
Window rootWindow() {
    return RootWindow(fl_display, fl_screen);
}

// Sends one _NET_WM_STATE "add" request for up to two states.
void addStates(Window window, Atom first, Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = long(first);
    event.xclient.data.l[2] = long(second);
    event.xclient.data.l[3] = 1; // source: a normal application
    // The window manager holds the redirect selection on the root, so this mask is what gets the
    // message to it.
    XSendEvent(fl_display, rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

} // namespace

bool hasWindowManager() {
    fl_open_display();
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(fl_display, rootWindow(), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    // A missing property also returns Success, but with type None and count 0.
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

void requestTopmostMaximised(Fl_Window* window) {
    const Window xid = fl_xid(window);
    // ABOVE goes alone because one message carries two states at most, and the maximised pair
    // should arrive together.
    addStates(xid, XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False), None);
    addStates(xid, XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
              XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    XFlush(fl_display);
}

void raiseAndFocus(Fl_Window* window) {
    const Window xid = fl_xid(window);
    XRaiseWindow(fl_display, xid);
    // The server answers BadMatch if the window is not viewable yet.
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    XFlush(fl_display);
}

void warpPointer(int x, int y) {
    fl_open_display();
    XWarpPointer(fl_display, None, rootWindow(), 0, 0, 0, 0, x, y);
    // Waits until the server has handled the warp; False keeps queued events.
    XSync(fl_display, False);
}

} // namespace platform::internal
