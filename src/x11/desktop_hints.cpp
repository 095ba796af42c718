// What the window manager may do with a dialog window: the decorations and actions it offers
// (Motif hints, read by every common window manager) and the window it belongs to.
#include "x11/desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::internal {

namespace {

// The Motif hint words: which of the two sets are given, then the sets themselves.
constexpr long motifFunctionsGiven = 1, motifDecorationsGiven = 2;
constexpr long motifMove = 4, motifClose = 32;
constexpr long motifBorder = 2, motifTitle = 8, motifMenu = 16;

Atom atom(const char* name) {
    return XInternAtom(fl_display, name, False);
}

} // namespace

namespace {

void setHints(Fl_Window* window, bool systemMenu, Fl_Window* owner) {
    const Window xid = fl_xid(window);
    if (!xid) return;
    // A frame to move the window by and, with a system menu, a close box; never minimise,
    // maximise or resize: a minimised dialog would leave its program waiting for it.
    long motif[5] = {motifFunctionsGiven | motifDecorationsGiven,
                     motifMove | (systemMenu ? motifClose : 0),
                     motifBorder | motifTitle | (systemMenu ? motifMenu : 0), 0, 0};
    const Atom motifHints = atom("_MOTIF_WM_HINTS");
    XChangeProperty(fl_display, xid, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    const Atom dialogType = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(fl_display, xid, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // Its own size is its only size, and its place is the one asked for: static gravity keeps
    // the client area there, the frame going around it.
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PPosition | USPosition | PMinSize | PMaxSize | PWinGravity;
        size->win_gravity = StaticGravity;
        size->x = window->x();
        size->y = window->y();
        size->min_width = size->max_width = window->w();
        size->min_height = size->max_height = window->h();
        XSetWMNormalHints(fl_display, xid, size);
        XFree(size);
    }
    if (owner && owner->shown()) XSetTransientForHint(fl_display, xid, fl_xid(owner));
}

} // namespace

void showDialogWindow(Fl_Window* window, bool systemMenu, Fl_Window* owner) {
    // FLTK creates and maps the window in one call, with hints of its own (which allow
    // minimising). Ours must be in place before the window manager looks at the new window,
    // so nobody else's requests are served until they are: the window manager answers the map
    // request only after the grab.
    fl_open_display();
    XGrabServer(fl_display);
    window->show();
    setHints(window, systemMenu, owner);
    XUngrabServer(fl_display);
    XFlush(fl_display);
}

} // namespace platform::internal
