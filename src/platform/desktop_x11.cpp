// The desktop calls FLTK does not offer: pointer warp, window-manager states, raise and focus.
#include "platform/desktop.h"

#include "platform/gdi.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::internal {

namespace {

Window rootWindow() {
    return RootWindow(fl_display, fl_screen);
}

// Sends one _NET_WM_STATE "add" request for up to two states.
void addStates(Window window, Atom first, Atom second) {
    // The zeroed event matters: a None second state is sent as 0, which names no state.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = long(first);
    event.xclient.data.l[2] = long(second);
    event.xclient.data.l[3] = 1; // source: a normal application
    // The message goes to the root window, not to the window it names. The window manager listens
    // there with these masks, and it changes the state.
    XSendEvent(fl_display, rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

// True when the default visual keeps a pixel as 0x00RRGGBB in a 32-bit word.
bool nativePixels() {
    // Worked out at the first call and kept for the rest of the run, so the display must be open
    // by then.
    static const bool native = [] {
        const Visual* visual = DefaultVisual(fl_display, fl_screen);
        const int depth = DefaultDepth(fl_display, fl_screen);
        if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
            visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF || depth < 24)
            return false;
        int count = 0;
        XPixmapFormatValues* formats = XListPixmapFormats(fl_display, &count);
        bool thirtyTwo = false;
        // Depth counts only the colour bits: a depth of 24 may be stored in 32 bits or packed into
        // 24, and only the first matches the surface's words. A null list leaves count at 0 and
        // the answer false.
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) thirtyTwo = formats[i].bits_per_pixel == 32;
        if (formats) XFree(formats);
        return thirtyTwo;
    }();
    return native;
}

} // namespace

namespace {

// The frame image in memory shared with the X server (MIT-SHM), so a frame does not travel
// through the socket. Made at the first frame of a size, released with the window.
struct SharedImage {
    // The XImage keeps a pointer to this segment record, so the record must live as long as the
    // image.
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    // Any failure to make the image sets this, and nothing clears it, so later frames do not
    // retry.
    bool unavailable = false; // no extension, or the server cannot attach: plain XPutImage
};

SharedImage shared;
bool attachFailed = false;

// Xlib's default handler would end the program on a refused attach. This one only records it, and
// makeSharedImage then fails normally.
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

bool makeSharedImage(int width, int height) {
    if (!XShmQueryExtension(fl_display)) return false;
    XImage* image = XShmCreateImage(fl_display, DefaultVisual(fl_display, fl_screen),
                                    DefaultDepth(fl_display, fl_screen), ZPixmap, nullptr,
                                    &shared.segment, unsigned(width), unsigned(height));
    if (!image) return false;
    // putShared copies the whole surface in one block, so rows must have no padding: 101 pixels
    // must take exactly 404 bytes.
    if (image->bits_per_pixel != 32 || image->bytes_per_line != width * 4) {
        XDestroyImage(image);
        return false;
    }
    shared.segment.shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shared.segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    shared.segment.shmaddr = image->data =
        static_cast<char*>(shmat(shared.segment.shmid, nullptr, 0));
    shared.segment.readOnly = False;
    attachFailed = false;
    // XShmAttach only queues the request. A refusal arrives during XSync, so the handler must stay
    // in place until then, and the flag is read after it.
    XErrorHandler previous = XSetErrorHandler(noteAttachError);
    const bool attached =
        XShmAttach(fl_display, &shared.segment) && (XSync(fl_display, False), !attachFailed);
    XSetErrorHandler(previous);
    // Done on success and failure alike, and only after the server has answered the attach, so no
    // segment outlives its users.
    shmctl(shared.segment.shmid, IPC_RMID, nullptr); // goes away when both sides detach
    if (!attached) {
        shmdt(shared.segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    // Set only once everything has worked: a non-null image means an attached segment, which
    // releaseSharedImage relies on.
    shared.image = image;
    return true;
}

bool putShared(const Surface& surface, int width, int height) {
    if (shared.unavailable) return false;
    // The surface's size decides, not the drawn part: going from 640x480 to 800x600 rebuilds the
    // image, while a smaller width or height argument does not.
    if (shared.image &&
        (shared.image->width != surface.width || shared.image->height != surface.height))
        releaseSharedImage();
    if (!shared.image && !makeSharedImage(surface.width, surface.height)) {
        shared.unavailable = true;
        return false;
    }
    std::memcpy(shared.image->data, surface.pixels.data(), surface.pixels.size() * 4);
    XShmPutImage(fl_display, fl_window, fl_gc, shared.image, 0, 0, 0, 0, unsigned(width),
                 unsigned(height), False);
    XSync(fl_display, False); // the server has read the segment before it is written again
    return true;
}

} // namespace

void releaseSharedImage() {
    if (!shared.image) return;
    // The server lets go first, and the sync confirms it, before the memory is unmapped here.
    XShmDetach(fl_display, &shared.segment);
    XSync(fl_display, False);
    shmdt(shared.segment.shmaddr);
    shared.image->data = nullptr;
    XDestroyImage(shared.image);
    shared.image = nullptr;
}

// False means nothing was drawn and the caller needs another way. It draws into FLTK's current
// window and graphics context, so both must be set.
bool putNativeImage(const Surface& surface, int width, int height) {
    if (!nativePixels() || width <= 0 || height <= 0) return false;
    if (putShared(surface, width, height)) return true;
    // A header on the stack around the surface's own pixels. It is never given to XDestroyImage,
    // which would free memory it does not own.
    XImage image{};
    image.width = surface.width;
    image.height = surface.height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(surface.pixels.data()));
    const uint32_t probe = 1;
    // On a little-endian machine the 1 is stored as 01 00 00 00, so the first byte is nonzero and
    // LSBFirst is chosen.
    image.byte_order = *reinterpret_cast<const unsigned char*>(&probe) ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = DefaultDepth(fl_display, fl_screen);
    image.bytes_per_line = surface.width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000, image.green_mask = 0xFF00, image.blue_mask = 0xFF;
    if (!XInitImage(&image)) return false;
    XPutImage(fl_display, fl_window, fl_gc, &image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    return true;
}

bool hasWindowManager() {
    fl_open_display();
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(fl_display, rootWindow(), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    // A missing property also returns Success, but with type None and no items, so the status
    // alone proves nothing.
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

void requestTopmostMaximised(Fl_Window* window) {
    const Window xid = fl_xid(window);
    addStates(xid, XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False), None);
    // Both directions travel in one message, so the window manager can treat them as a single
    // maximise.
    addStates(xid, XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
              XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    XFlush(fl_display);
}

void raiseAndFocus(Fl_Window* window) {
    const Window xid = fl_xid(window);
    XRaiseWindow(fl_display, xid);
    // The window must already be viewable, or the server answers with a BadMatch error.
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    XFlush(fl_display);
}

void warpPointer(int x, int y) {
    fl_open_display();
    // With no source window and the root as destination, x and y are absolute screen positions and
    // the move is unconditional.
    XWarpPointer(fl_display, None, rootWindow(), 0, 0, 0, 0, x, y);
    XSync(fl_display, False);
}

} // namespace platform::internal
