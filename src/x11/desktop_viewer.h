// The window of `qzl view` (FLTK): a drawing area that shows one frame at a time and a status
// bar of two lines beneath it, and the author's input since the last poll. One window per
// process; the tool draws the frames itself.
#pragma once

#include <string>
#include <vector>

struct Surface;

// Keys the viewer reacts to besides printable characters (which come as themselves).
enum ViewerKey {
    viewerKeyLeft = -1,
    viewerKeyRight = -2,
    viewerKeyUp = -3,
    viewerKeyDown = -4,
    viewerKeyHome = -5,
    viewerKeyEscape = 27,
};

// What the author did since the last poll.
struct ViewerInput {
    int dragX = 0, dragY = 0; // pointer movement in pixels with the left button held
    int wheel = 0;            // wheel steps: positive away from the author (scrolled down)
    std::vector<int> keys;    // keys in the order pressed
    bool closed = false;      // the window was closed
};

// Opens a window titled TITLE whose drawing area is WIDTH x HEIGHT. False with ERROR set when
// there is no X display.
bool openViewerWindow(int width, int height, const std::string& title, std::string& error);

// Shows FRAME (of the drawing area's size) and the two status lines.
void showViewerFrame(const Surface& frame, const std::string& status, const std::string& findings);

// Handles the window's events for up to TIMEOUT seconds (0: only those pending) and returns
// what the author did since the last call.
ViewerInput pollViewer(double timeout);

void closeViewerWindow();
