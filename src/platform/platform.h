// The platform contract: files, clock, message boxes, windows and events, dialogs.
// Drawing lives in gdi.h. Nothing outside platform/ includes a toolkit header.
//
// Four backends fill this contract: the desktop one (FLTK, with Xlib where FLTK has no call),
// the hosted one (plain Xlib, drawing into a host's window; see useHostedWindow), the Wayland
// one (plain libwayland-client: a surface on every output) and the headless one (no display:
// scripted input, a virtual clock, frames to PNG, message boxes to standard error).
// `QZSAVER_DISPLAY=headless` chooses the headless backend, and so does a run without any
// display variable (see requestBackend).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Surface;

namespace platform {

// ---- Backend choice -------------------------------------------------------------------------

// True when the headless backend serves this run. Decided once, on first use: always in a
// program that has not offered the desktop backend.
bool headless();

// Offers the desktop backend (FLTK, the desktop_backend library) for this run; a program that
// links it calls this before any other platform call.
void useDesktopBackend();

// Offers the Wayland backend (the wayland library) for this run, beside the desktop one; a
// program that links it calls this before any other platform call.
void useWaylandBackend();

// The backends a run may be asked for: by the command line (--x11, --wayland), by an X host
// (which always means X) or by QZSAVER_BACKEND=x11|wayland|headless.
enum class BackendRequest { automatic, x11, wayland, headless };

// Asks for a backend; the last request before the choice is made counts, and a request
// outweighs QZSAVER_BACKEND. The choice is made once, on the first call that needs a backend:
// QZSAVER_DISPLAY=headless always gives headless; otherwise the request, else
// QZSAVER_BACKEND, else Wayland when WAYLAND_DISPLAY is set and the program offers it, else
// X when DISPLAY is set, else headless (which qzsaver refuses: see displayProblem).
void requestBackend(BackendRequest request);

// True when the Wayland backend serves this run.
bool wayland();

// Empty when this run may use the display it chose; otherwise why it may not (neither
// WAYLAND_DISPLAY nor DISPLAY set and QZSAVER_DISPLAY not "headless"; a display asked for that
// is not set, or not built in), in words for the user.
std::string displayProblem();

// Hosted mode: the saver draws into a window that its host (a screen-saver daemon, a preview)
// owns and never creates one. WINDOW 0 means the screen's root window; NAME is how the user
// gave it (XSCREENSAVER_WINDOW="0x1234"), for messages. With a display: connects, checks that
// the window exists and watches its size, visibility and destruction (destroyed: the program
// ends with exit code 0). Returns false with ERROR set when the display cannot be opened or
// the window does not exist or is an InputOnly one. Headless: only records the mode. Call
// before any window call.
bool useHostedWindow(unsigned long window, const std::string& name, std::string& error);

// True once useHostedWindow has chosen hosted mode.
bool hosted();

// The place of the saver's monitor among the screen's monitors, counted from 0 left to right
// (then top to bottom): hosted, the monitor that holds the centre of the host's window, so
// that the instances a host starts on its monitors can tell themselves apart; 0 for a saver
// that covers every monitor itself, or where it cannot be told. Headless: QZSAVER_MONITOR
// (default 0).
int monitorIndex();

// True when message boxes and dialogs are lines on standard error instead of windows:
// headless, hosted and Wayland runs (a Wayland saver shows its message boxes as X windows
// where XWayland is there, but no progress window).
bool dialogsAsText();

// ---- Files ----------------------------------------------------------------------------------
// Paths use "/" as separator. Names are matched without regard to case, as on the original
// file system: every call below first resolves its path component by component.

// The path with each existing component spelled as on disk; components that do not exist
// are kept as given. "a/B.qzl" finds "A/b.QZL".
std::string resolvePath(const std::string& path);

// True when a regular file (or, with `orDirectory`, a directory) exists at the path.
bool fileExists(const std::string& path, bool orDirectory = false);

// The file's length in bytes, or -1 when it cannot be examined.
long long fileLength(const std::string& path);

// The whole file. Empty optional when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path);

// What a bounded read or a profile write came to. notAFile: a directory, FIFO, device or
// socket; foreignLink: a link (or a link in its chain) that belongs to another user.
enum class FileStatus { done, cannotRead, tooLarge, cannotWrite, notAFile, foreignLink };

// The whole file into CONTENTS when it holds at most LIMIT bytes; reads no more than one
// byte past LIMIT, so a huge file costs no memory. tooLarge past LIMIT, cannotRead when it
// cannot be opened or read, notAFile for anything but a regular file (never waits on a
// FIFO), foreignLink for another user's link, which is not followed; CONTENTS is then empty.
FileStatus readSmallFile(const std::string& path, size_t limit, std::string& contents);

// The file's first line into LINE, with its line feed when it has one; the whole file when
// it has none. Reads little more than LIMIT bytes, whatever the file's size: tooLarge when
// the line (with its line feed) is longer than LIMIT. The other outcomes as for readSmallFile.
FileStatus readFirstLine(const std::string& path, size_t limit, std::string& line);

// True when PATH is a link that is not followed: it, or a link it leads to, belongs to a
// user other than this one and root (or the chain is endless). Reads and writes refuse it.
bool foreignLink(const std::string& path);

// What FileStatus::notAFile or a missing file is, for a message: "a directory", "a FIFO",
// "a device", "a socket", "missing"; empty for a regular file.
std::string fileKind(const std::string& path);

// Replaces the file atomically (through a link of this user's or root's, the file it leads
// to, keeping the link; another user's link gives false): writes a temporary beside it (a new,
// unguessable name, created exclusively, never through a link), gives it the old file's mode, syncs
// it, renames it over the old one and syncs the folder, so a crash never leaves half a file.
// Temporaries of the same file that a killed run left behind are removed first. False when it
// cannot be written.
bool writeFileAtomic(const std::string& path, const std::string& data);

// Directory search with a pattern in its last component ("*.QZL", "NEW*.QZL"), matched
// without regard to case. Finds files and sub-directories, never hidden entries (names that
// begin with "."). Returns bare names, sorted by name (byte order) so runs are repeatable.
std::vector<std::string> findFiles(const std::string& pattern);

// The current directory, without a trailing "/" (except for the root, "/").
std::string currentDirectory();

// The Windows directory: $QZSAVER_WINDIR, else $XDG_CONFIG_HOME/qzsaver, else
// ~/.config/qzsaver (the home from $HOME, else from the password database); without a
// trailing "/". Only named: the saver, which writes nothing, never creates it.
std::string windowsDirectory();

// Creates the Windows directory and the folders above it when missing, before a file is
// written there (configuration mode). False when it cannot be made.
bool makeWindowsDirectory();

// The sample scenes that come with the program, without a trailing "/": beside an installed
// program PREFIX/share/qzsaver/samples; run from a build tree, the source tree's samples/.
std::string installedSamplesFolder();

// WriteProfileString on "win.ini" in the Windows directory: sets KEY=VALUE in [SECTION]
// (section and key matched without regard to case), keeping every other line of the file.
// An existing file that cannot be read (cannotRead) or is too large to be one (tooLarge, past
// 1 MiB) is left as it is, as is one that is not a file (notAFile) or another user's link
// (foreignLink); cannotWrite when the new file cannot be written. Through a link of the
// user's own the file it leads to is replaced and the link stays.
FileStatus writeProfileString(const std::string& section, const std::string& key,
                              const std::string& value);

// ---- Clock ----------------------------------------------------------------------------------

// Milliseconds since an arbitrary start. Headless: a virtual clock that advances by
// QZSAVER_FRAME_MS (default 20) per presented frame and never waits.
uint32_t tickCount();

// ---- Ending from a signal --------------------------------------------------------------------

// Ends the program with status 0, from a signal handler (any thread). While the platform holds
// a resource that could outlive the process (a shared memory segment not yet marked for
// removal), the end waits until the resource is safe, then comes at once.
void exitFromSignal();

// From now on the program gets SIGTERM when the process that started it ends (at once, when
// it has ended already). For a saver's host whose helper is killed without telling the
// savers it started: the saver would otherwise run on, unseen, until it next looks at its
// window.
void endWithParent();

// ---- Message boxes and cursor ---------------------------------------------------------------

// A modal box with TEXT, CAPTION and one OK button, centred on the screen (never under the
// pointer, which the saver parks in a corner); returns when it is closed. Headless:
// writes "message: CAPTION: TEXT" (CR LF in TEXT as \n) to standard error and returns.
void messageBox(const std::string& text, const std::string& caption);

// Shows the busy (hourglass) cursor, or the normal arrow again.
void setBusyCursor(bool busy);

// ---- Screen, pointer, saver window ----------------------------------------------------------

// Size of the whole screen in pixels. Headless: QZSAVER_SCREEN=WxH, default 640x480.
void screenSize(int& width, int& height);

// Moves the pointer; the system clamps it to the screen.
void setPointerPos(int x, int y);
void pointerPos(int& x, int& y);

// Opens the one saver window: restored geometry (x, y, w, h), caption bar, system menu,
// sizing border, maximise box; made topmost, then shown maximised. Afterwards clientSize()
// gives the maximised client area.
void openSaverWindow(const std::string& caption, int x, int y, int width, int height);

// Sets the saver window's caption (headless: "caption: TEXT" on standard error when it
// changes).
void setSaverCaption(const std::string& caption);

// Client size of the current output window: the saver window while one is open; before the
// first one the whole screen; after one closed, that window's last client size.
void clientSize(int& width, int& height);

// One block copy of the whole surface into the saver window's client area at the origin.
// The X backends may then lend the surface the memory the server reads its next frame from:
// its pixels are an older frame's afterwards, and the next frame must be drawn whole (the
// renderer clears first). Headless: counts a presented frame, advances the clock, captures
// the frame when QZSAVER_CAPTURE names a folder, and delivers the script actions of the next
// frame; the surface is left as it is.
void presentSurface(Surface& surface);

// Destroys the saver window.
void closeSaverWindow();

// ---- Further outputs --------------------------------------------------------------------
// Monitors beside the saver window's ("further outputs") show the same frame, fitted to their
// own size. The saver window stays the one window the rest of the program knows (caption,
// client size). They exist while the saver window is open; their number and sizes may change
// from one frame to the next as monitors come and go.

// Outputs beside the saver window's; 0 where the backend has one window. Headless: the sizes
// after the first in QZSAVER_SCREEN (QZSAVER_SCREEN=640x480,800x600 has one of 800 x 600),
// or those of the script's latest "outputs" action.
int extraOutputCount();

// Size in device pixels of further output INDEX (0 <= INDEX < extraOutputCount()).
void extraOutputSize(int index, int& width, int& height);

// Shows SURFACE on further output INDEX, as presentSurface does for the saver window (the
// backend may lend the surface memory of its own afterwards, as MIT-SHM does). Headless:
// captures it as output{INDEX+1}-frame-NNNNNN.png beside the saver window's frames, NNNNNN
// the number of the saver window's frame it goes with.
void presentExtraOutput(int index, Surface& surface);

// What one pass of the message pump saw.
struct PumpResult {
    bool keyPress = false; // the message taken was a key-down or character message
    int buttons = 0; // buttons down at the most recent mouse message (1 left, 2 right, 4 middle)
    bool closed = false; // the window manager asked to close the saver window (Alt+F4)
};

// Takes at most one pending message, dispatches it, returns at once.
PumpResult pumpOneMessage();

// Waits up to SECONDS for window events (or a signal) and handles those that arrive; the
// frame pacing and a hidden window sleep here. Headless: returns at once.
void waitEvents(double seconds);

// True while a frame drawn now could be seen: the output window is mapped and not fully
// obscured, and the monitor is on (DPMS, where the server has it; asked at most once a
// second). Headless: always true.
bool outputVisible();

// Waits until the seat has had no input for MILLISECONDS; the saver's surfaces are taken
// down first. Wayland: the compositor's idle notification (ext-idle-notify, else
// org_kde_kwin_idle). False with ERROR set where the backend cannot tell (X, headless, a
// compositor with neither).
bool waitUntilIdle(int milliseconds, std::string& error);

// Headless: true once QZSAVER_MAX_FRAMES frames have been presented; the saver then acts as
// if the pointer had moved. Always false on the desktop.
bool frameLimitReached();

// ---- Dialogs --------------------------------------------------------------------------------
// One builder makes every dialog from a description; the program's dialogs are numbered
// (configuration dialog 4, progress window 8) and their controls have numeric ids.

enum class ControlClass { Static, Edit, Button };

// Control styles (several may be combined).
enum ControlStyle : uint32_t {
    styleBlackFrame = 1u << 0,    // static: a black frame, no text
    styleCentre = 1u << 1,        // static or edit: centred text (lines centred)
    styleLeft = 1u << 2,          // static: left-aligned text
    styleMultiLine = 1u << 3,     // edit
    styleAutoVScroll = 1u << 4,   // edit
    styleVScrollBar = 1u << 5,    // edit
    styleBorder = 1u << 6,        // edit
    stylePushButton = 1u << 7,    // button
    styleDefaultButton = 1u << 8, // button
    styleAutoRadio = 1u << 9,     // button
    styleGroup = 1u << 10,        // starts a group
    styleTabStop = 1u << 11,
    styleAutoHScroll = 1u << 12, // edit: scrolls sideways instead of stopping at the border
};

// Window styles of a dialog.
enum DialogStyle : uint32_t {
    dialogCaption = 1u << 0,
    dialogSystemMenu = 1u << 1,
    dialogModalFrame = 1u << 2,
    dialogModal = 1u << 3, // while it is shown, the program's other windows take no input
};

using DialogHandle = int; // 0 is no dialog

struct ControlSpec {
    int id = 0;
    ControlClass kind = ControlClass::Static;
    std::string text;
    uint32_t style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int maxLength = 0; // edit: at most this many characters may be typed (0: no limit)
};

struct DialogSpec {
    int number = 0;
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0; // outer rectangle on the screen
    uint32_t style = 0;
    std::string fontFace; // empty: the platform's default dialog font
    int fontHeight = 0;
    std::vector<ControlSpec> controls; // created in this order
    DialogHandle owner = 0;            // the dialog this one belongs to (kept above it), or 0
};

// Creates the dialog hidden; the rectangle of the layout is the outer one, caption bar and frame
// included. Headless with QZSAVER_DUMP_DIALOG=1: writes "dialog: NUMBER CAPTION X Y W H" and
// one "control: ID CLASS X Y W H CHECKED TEXT" line per control (CLASS static, edit or
// button; CHECKED 0 or 1; CR LF in TEXT as \n) to standard error, and writes a control's line
// again whenever its text or check state changes, so the last line of an id is its state.
// A destroyed dialog's handle is given to a later dialog, so dialogs made and destroyed again
// and again (a progress window for every scene) take no more memory as time goes on.
DialogHandle createDialog(const DialogSpec& layout);
void showDialog(DialogHandle dialog);
void setControlText(DialogHandle dialog, int id, const std::string& text);
std::string controlText(DialogHandle dialog, int id);
void setControlChecked(DialogHandle dialog, int id, bool checked);
bool controlChecked(DialogHandle dialog, int id);
void focusControl(DialogHandle dialog, int id);
void destroyDialog(DialogHandle dialog);

// One pass of a dialog event loop: takes at most one pending message and dispatches it.
// Returns the id of the control whose notification it was (a button pressed), or 0.
// `closed` is set when the dialog was closed by its system menu (or its window's close box);
// automatic radio buttons are already checked when their notification arrives. Desktop: when
// nothing is pending it waits up to 20 ms for a message, so an idle loop does not spin.
// Headless: each pass takes the next line of the input script (QZSAVER_SCRIPT), whatever
// its frame number: "click ID" presses a button, "type TEXT" inserts TEXT at the end of the
// focused edit field, "clear" empties it, "enter" presses the focused push button or else the
// default button, "close" closes the dialog. Once the script is used up (or without one)
// every pass reports `closed`, so a headless dialog loop always ends.
struct DialogEvent {
    int controlId = 0;
    bool closed = false;
};
DialogEvent pollDialog(DialogHandle dialog);

// The text input box: a centred pop-up with CAPTION, the PROMPT, one edit field holding
// INITIAL (caret at its end, keyboard focus) and an "&Ok" default button; it runs its own
// dialog loop (pollDialog). Returns the field's text (at most 249 characters) when the button
// or Enter is pressed, an empty text when the box is closed. With OWNER the box belongs to
// that dialog and stays above it. Headless it is dumped as dialog 0 (prompt 100, edit 101,
// button 1).
std::string inputBox(const std::string& caption, const std::string& prompt,
                     const std::string& initial, DialogHandle owner = 0);

// ---- Text ---------------------------------------------------------------------------------
// Every text the program shows is UTF-8. Text from a scene file is code page 1252 and is
// converted where it is taken for showing (the labels' glyphs take the code page directly).

// TEXT read byte by byte as code page 1252, as UTF-8; the five bytes that code page leaves
// undefined become their Latin-1 code points.
std::string textFromCodePage1252(const std::string& text);

// TEXT as UTF-8 for a human (a toolkit, the terminal, the page). The program's own texts are
// UTF-8 and pass unchanged, and so do file names that are; a text that is not well-formed
// UTF-8 (a file name in another encoding) is shown as code page 1252 rather than as broken
// sequences.
std::string displayText(const std::string& text);

// ---- Drawing surface capabilities -----------------------------------------------------------

// Colour planes and bits per pixel the platform reports for the drawing target
// (GetDeviceCaps PLANES and BITSPIXEL). 1 and 24 by default; QZSAVER_COLOURS=256 (or
// setReportedColours(256)) makes it report a palette display, 1 and 8; any number up to 256
// does. setReportedColours(0) returns to the choice of QZSAVER_COLOURS.
int colourPlanes();
int bitsPerPixel();
void setReportedColours(int colours);

// ---- Image files ------------------------------------------------------------------------

// Writes the surface as an 8-bit RGB PNG, replacing the file atomically. False when the file
// cannot be written.
bool writePng(const std::string& path, const Surface& surface);

// Reads an 8-bit RGB or RGBA PNG into the surface. False when it cannot be read.
bool readPng(const std::string& path, Surface& surface);

// The same for binary PPM (P6, maxval 255), the drawing scripts' image format.
bool writePpm(const std::string& path, const Surface& surface);
bool readPpm(const std::string& path, Surface& surface);

} // namespace platform
