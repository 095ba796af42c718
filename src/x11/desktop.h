// Helpers of the desktop backend (FLTK, and Xlib where FLTK has no call); never included
// outside platform/.
#pragma once

#include "platform/internal.h"
#include "platform/window_backends.h"

#include <string>

class Fl_Window;
struct Surface;

namespace platform::internal {

// True when a window manager that follows the EWMH conventions runs (_NET_SUPPORTING_WM_CHECK
// on the root window names a window).
bool hasWindowManager();

// Asks the window manager to keep the shown WINDOW above the others and to maximise it.
void requestTopmostMaximised(Fl_Window* window);

// Without a window manager: raises the shown WINDOW and gives it the keyboard focus.
void raiseAndFocus(Fl_Window* window);

// Moves the pointer to (x, y) on the root window; the X server clamps it to the screen.
void warpPointer(int x, int y);

extern const DialogBackend desktopDialogBackend; // desktop_dialog.cpp

// The message box and the busy cursor (desktop_message.cpp).
void desktopMessageBox(const std::string& text, const std::string& caption);
void desktopBusyCursor(bool busy);

// Hides the saver window if one is open, so that a message box is not covered by it.
void hideSaverWindow();

// Shows the dialog WINDOW and tells the window manager, before it takes the window over, what
// the window offers: a caption bar, a frame to move it by and, with SYSTEMMENU, a system menu
// and a close box; no minimise, maximise or resize; its place and size as they are. With
// OWNER, the window belongs to it (transient: kept above it, never minimised alone).
void showDialogWindow(Fl_Window* window, bool systemMenu, Fl_Window* owner);

} // namespace platform::internal

namespace platform::desktopBackend {

// Milliseconds of the real clock since the first call (the desktop and hosted backends).
uint32_t tickCount();

} // namespace platform::desktopBackend

namespace platform::internal {

// The hosted backend (hosted_window.cpp), offered together with the desktop one.
extern const Backend hostedBackendTable;

} // namespace platform::internal

namespace platform::hostedBackend {

// Connects to the display and checks the host's WINDOW (0: the root window); see
// useHostedWindow.
bool open(unsigned long window, const std::string& name, std::string& error);

} // namespace platform::hostedBackend
