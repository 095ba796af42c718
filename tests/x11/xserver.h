// An Xvfb of a test's own with a connection to it.
#pragma once

#include "support/xvfb_process.h"

#include <X11/Xlib.h>

struct XServer : XvfbProcess {
    Display* display = nullptr;

    // Starts "Xvfb -screen 0 SCREEN" (for example "1024x768x24") and connects to it.
    bool start(const char* screen) {
        if (!XvfbProcess::start(screen)) return false;
        display = XOpenDisplay(name.c_str());
        return display != nullptr;
    }

    void stop() {
        if (display) XCloseDisplay(display);
        display = nullptr;
        XvfbProcess::stop();
    }
};
