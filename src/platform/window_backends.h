// The backend table: every call of platform.h that differs between backends goes through the
// table of the backend that serves this run. A new backend is one table more. Included by the
// platform and the backends' own rooms (x11/), never by the floors above.
#pragma once

#include "platform/internal.h"
#include "platform/platform.h"

namespace platform::internal {

// One backend. Each entry keeps the contract of its namesake in platform.h.
struct Backend {
    uint32_t (*tickCount)();
    void (*messageBox)(const std::string& text, const std::string& caption);
    void (*setBusyCursor)(bool busy);
    void (*screenSize)(int& width, int& height);
    void (*setPointerPos)(int x, int y);
    void (*pointerPos)(int& x, int& y);
    void (*openSaverWindow)(const std::string& caption, int x, int y, int width, int height);
    void (*setSaverCaption)(const std::string& caption);
    void (*clientSize)(int& width, int& height);
    void (*presentSurface)(Surface& surface);
    void (*closeSaverWindow)();
    PumpResult (*pumpOneMessage)();
    bool (*frameLimitReached)();
    void (*waitEvents)(double seconds);
    bool (*outputVisible)();
    const DialogBackend* dialogs;
    // Further outputs; null where the backend has one window.
    int (*extraOutputCount)();
    void (*extraOutputSize)(int index, int& width, int& height);
    void (*presentExtraOutput)(int index, Surface& surface);
    // Null where the backend cannot tell when the seat is idle.
    bool (*waitUntilIdle)(int milliseconds, std::string& error);
};

extern const Backend headlessTable; // headless_window.cpp

// The desktop backend's table once a program has offered it (useDesktopBackend), else null:
// programs that do not link the desktop backend always run headless.
extern const Backend* desktopTable;

// The hosted backend's table and its opening call, offered with the desktop one (both are X
// backends and live in the same library); null until then.
extern const Backend* hostedTable;
extern bool (*openHostedWindow)(unsigned long window, const std::string& name, std::string& error);

// The Wayland backend's table once a program has offered it (useWaylandBackend), else null.
extern const Backend* waylandTable;

// The hosted window's monitor (monitorIndex), written by openHostedWindow.
extern int hostedMonitorIndex;

// The table of the backend that serves this run: headless() decides, then wayland(), then
// hosted().
const Backend& backend();

} // namespace platform::internal

namespace platform::headlessBackend {

// One "message: CAPTION: TEXT" line on standard error (CR LF in TEXT as \n); the hosted
// backend's message box too.
void messageBox(const std::string& text, const std::string& caption);

} // namespace platform::headlessBackend
