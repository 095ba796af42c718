// Frames to an X window in one transfer each: MIT-SHM where the server offers it, else
// XPutImage, converted to the window's visual. Where the visual takes our pixels as they are,
// the renderer draws straight into the shared images and a frame costs the transfer alone.
// Both X backends (the desktop window and the hosted one) present through it. Never included
// outside platform/.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

struct Surface;

namespace platform::internal {

// How a 0x00RRGGBB pixel becomes a pixel of the visual.
enum class PixelFormat : uint8_t {
    sameAsSurface, // 32 bits a pixel, red 0xFF0000, green 0xFF00, blue 0xFF: a plain copy
    trueColour,    // any other TrueColor or DirectColor layout of 16, 24 or 32 bits
    palette,       // 8 bits or fewer: a colour cube allocated in the window's colour map
};

// The transfer state of one window. Written by the calls below only.
struct X11Present {
    ::Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    PixelFormat format = PixelFormat::sameAsSurface;
    bool shmOffered = false;   // the server has MIT-SHM and attaching worked once
    int completionEvent = -1;  // ShmCompletion's event type
    int width = 0, height = 0; // the images' size
    // Two shared images: one is filled while the server may still copy the other.
    XImage* images[2] = {};
    XShmSegmentInfo segments[2] = {};
    std::shared_ptr<void> memory[2];     // each image's mapping; a surface may hold it too
    unsigned long pendingSerial[2] = {}; // request that transfers the image; 0: none
    int nextImage = 0;
    int lastSent = -1; // the image of the last frame sent, -1 before the first
    // The images take our pixels as they are (the layout of sameAsSurface, 32 bits a pixel,
    // our byte order): the surface is drawn straight into one while the server takes the other.
    bool direct = false;
    std::vector<char> plainData;     // XPutImage fallback: the image's pixels
    uint32_t channel[3][256] = {};   // trueColour/palette: red, green, blue byte -> pixel bits
    std::vector<unsigned long> cube; // palette: 6 x 6 x 6 allocated colours
};

// Prepares transfers to WINDOW (its visual and depth as given) on DISPLAY. Frames of any
// size may follow.
void x11PresentOpen(X11Present& present, ::Display* display, Window window, Visual* visual,
                    int depth, Colormap colormap);

// Sends the whole surface to the window at the origin in one request, then flushes. Images
// are (re)made when the size changes. A surface drawn into one of our images (lent by the
// frame before) goes as it is; any other is converted into the image the server is not
// reading (waiting only for the frame before the previous one). With `direct` images the
// surface then borrows the other image, once the server has taken it: the next frame is
// drawn there, and the surface's pixels are the older frame's until it is. Callers draw
// every frame whole.
void x11PresentFrame(X11Present& present, Surface& surface);

// Sends the last frame again (an expose); nothing before the first frame.
void x11PresentRepeat(X11Present& present);

// Waits until the server has taken every frame sent; the images may then be changed.
void x11PresentFinish(X11Present& present);

// Frees the images and the graphics context. A surface that borrows an image keeps its
// memory until it lets go of it; the server has let go already.
void x11PresentClose(X11Present& present);

// Fills the parts of the window (W x H) beyond the last frame's size with black, for a
// window larger than its frames.
void x11PresentBorders(X11Present& present, int windowWidth, int windowHeight);

// True when EVENT is a completion of one of our transfers (nothing else to do with it).
bool x11PresentOwnsEvent(const X11Present& present, const XEvent& event);

// True when the visual is a palette one (8 bits or fewer).
inline bool x11PaletteVisual(int depth) {
    return depth <= 8;
}

} // namespace platform::internal

namespace platform::internal {

// True when the server's DPMS reports the monitor off (standby, suspend or off). Asks the
// server at most once a second and answers from that in between; false without DPMS.
bool x11MonitorOff(::Display* display);

} // namespace platform::internal
