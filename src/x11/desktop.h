// Helpers of the desktop backend (FLTK, and Xlib where FLTK has no call); never included
// outside platform/.
#pragma once

#include "platform/internal.h"
#include "platform/window_backends.h"

#include <string>

class Fl_Widget;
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

// Hides the saver window and the further outputs' windows if they are open, so that a message
// box is not covered by them.
void hideSaverWindow();

// The close callback of the saver's windows: the window manager's close request (FL_CLOSE)
// becomes the saver's close message, which ends the saver.
void requestClose(Fl_Widget* window, void* data);

// True when XID is the saver window's or one of the further outputs' windows.
bool isSaverWindow(unsigned long xid);

// The saver's input in any of its windows: keys, buttons and pointer events become the
// saver's window messages, focus and crossing events are taken. False for any other EVENT.
bool handleSaverInput(int event);

// Shows the dialog WINDOW and tells the window manager, before it takes the window over, what
// the window offers: a caption bar, a frame to move it by and, with SYSTEMMENU, a system menu
// and a close box; no minimise, maximise or resize; its place and size as they are. With
// OWNER, the window belongs to it (transient: kept above it, never minimised alone).
void showDialogWindow(Fl_Window* window, bool systemMenu, Fl_Window* owner);

} // namespace platform::internal

namespace platform::desktopBackend {

// Milliseconds of the real clock since the first call (the desktop and hosted backends).
uint32_t tickCount();

// The further outputs of the standalone saver (desktop_monitors.cpp): every RandR monitor
// beside the one the saver window covers gets a window of its own that fills it,
// opened on the first count after the saver window and followed as monitors come and go
// (RandR events, and a look every two seconds). Monitors that overlap the saver window's or
// one already given a window are left out. Keys and buttons in these windows count as in the
// saver window.
int extraOutputCount();
void extraOutputSize(int index, int& width, int& height);
void presentExtraOutput(int index, Surface& surface);

// The saver window has been opened (SAVER shown where it stays) or is about to be closed
// (null): the further outputs follow it.
void followSaverWindow(Fl_Window* saver);

// Hides the further outputs' windows until the monitors are looked at again.
void hideExtraOutputs();

// True when XID is one of the further outputs' shown windows.
bool isExtraOutputWindow(unsigned long xid);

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
