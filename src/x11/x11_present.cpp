// Frames to an X window: shared-memory images where the server offers them (drawn into
// directly when they take our pixels as they are), else XPutImage.
#include "x11/x11_present.h"

#include "raster/gdi.h"
#include "platform/internal.h"
#include "x11/x11_errors.h"

#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform::internal {

namespace {

// The pixel bits of one channel byte for a colour mask (TrueColor: as many high bits of the
// byte as the mask holds, at the mask's place).
uint32_t maskBits(unsigned long mask, unsigned byte) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = bits >= 8 ? byte << (bits - 8) : byte >> (8 - bits);
    return uint32_t(value << shift) & uint32_t(mask);
}

void chooseFormat(X11Present& p) {
    const Visual* v = p.visual;
    if (x11PaletteVisual(p.depth)) {
        p.format = PixelFormat::palette;
        // A 6 x 6 x 6 cube of shared colours. A colour the full map cannot give becomes the
        // nearest one it gave (black when it gave none).
        p.cube.assign(216, BlackPixel(p.display, DefaultScreen(p.display)));
        std::vector<int> given;
        for (int i = 0; i < 216; ++i) {
            XColor c{};
            c.red = uint16_t((i / 36) * 0xFFFF / 5);
            c.green = uint16_t((i / 6 % 6) * 0xFFFF / 5);
            c.blue = uint16_t((i % 6) * 0xFFFF / 5);
            if (XAllocColor(p.display, p.colormap, &c)) p.cube[i] = c.pixel, given.push_back(i);
        }
        const auto distance = [](int a, int b) {
            const int r = a / 36 - b / 36, g = a / 6 % 6 - b / 6 % 6, bl = a % 6 - b % 6;
            return r * r + g * g + bl * bl;
        };
        for (int i = 0, g = 0; i < 216; ++i) {
            if (g < int(given.size()) && given[g] == i) {
                ++g;
                continue;
            }
            int best = -1;
            for (int j : given)
                if (best < 0 || distance(i, j) < distance(i, best)) best = j;
            if (best >= 0) p.cube[i] = p.cube[best];
        }
        for (unsigned b = 0; b < 256; ++b) {
            const uint32_t level = (b * 6) >> 8; // 0..5
            p.channel[0][b] = level * 36, p.channel[1][b] = level * 6, p.channel[2][b] = level;
        }
        return;
    }
    for (unsigned b = 0; b < 256; ++b) {
        p.channel[0][b] = maskBits(v->red_mask, b);
        p.channel[1][b] = maskBits(v->green_mask, b);
        p.channel[2][b] = maskBits(v->blue_mask, b);
    }
    const bool plain32 = v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
                         v->blue_mask == 0xFF && (p.depth == 24 || p.depth == 32);
    p.format = plain32 ? PixelFormat::sameAsSurface : PixelFormat::trueColour;
}

void freeImage(X11Present& p, int i) {
    XImage*& image = p.images[i];
    if (!image) return;
    if (p.segments[i].shmaddr) {
        XShmDetach(p.display, &p.segments[i]);
        XSync(p.display, False);
        p.segments[i] = XShmSegmentInfo{};
    }
    p.memory[i].reset();   // unmapped here, or when a surface that borrows it lets go
    image->data = nullptr; // not Xlib's memory
    XDestroyImage(image);
    image = nullptr;
    p.pendingSerial[i] = 0;
    if (p.lastSent == i) p.lastSent = -1;
}

// One shared image of W x H, or null when the server will not attach it.
XImage* makeSharedImage(X11Present& p, int i, int width, int height) {
    XShmSegmentInfo& seg = p.segments[i];
    seg = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(p.display, p.visual, unsigned(p.depth), ZPixmap, nullptr, &seg,
                                    unsigned(width), unsigned(height));
    if (!image) return nullptr;
    const size_t bytes = size_t(image->bytes_per_line) * size_t(height);
    // A segment not yet marked for removal would outlive a SIGTERM that ended us here.
    const platform::internal::SignalExitHold hold;
    seg.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (seg.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    void* address = shmat(seg.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(seg.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return nullptr;
    }
    p.memory[i] = std::shared_ptr<void>(address, [](void* a) { shmdt(a); });
    seg.shmaddr = image->data = static_cast<char*>(address);
    seg.readOnly = False;
    x11TrapErrors();
    XShmAttach(p.display, &seg);
    const bool attached = x11UntrapErrors(p.display) == 0;
    // Marked for removal at once: the segment goes when both sides have detached, which
    // exiting or losing the connection does, however the program ends.
    shmctl(seg.shmid, IPC_RMID, nullptr);
    if (!attached) {
        p.memory[i].reset();
        seg = XShmSegmentInfo{};
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

// True when IMAGE holds pixels exactly as a surface of its size does.
bool takesSurfacePixels(const X11Present& p, const XImage* image) {
    const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return p.format == PixelFormat::sameAsSurface && image->bits_per_pixel == 32 &&
           image->bytes_per_line == image->width * 4 && image->byte_order == nativeOrder &&
           (reinterpret_cast<uintptr_t>(image->data) & 15) == 0;
}

void makeImages(X11Present& p, int width, int height) {
    x11PresentFinish(p);
    freeImage(p, 0), freeImage(p, 1);
    p.width = width, p.height = height;
    p.direct = false;
    if (width <= 0 || height <= 0) return;
    if (p.shmOffered) {
        p.images[0] = makeSharedImage(p, 0, width, height);
        p.images[1] = p.images[0] ? makeSharedImage(p, 1, width, height) : nullptr;
        if (p.images[0] && p.images[1]) {
            p.direct = takesSurfacePixels(p, p.images[0]) && takesSurfacePixels(p, p.images[1]);
            return;
        }
        freeImage(p, 0), freeImage(p, 1);
        p.shmOffered = false; // remote server or no segments left: plain transfers from now on
    }
    XImage* image = XCreateImage(p.display, p.visual, unsigned(p.depth), ZPixmap, 0, nullptr,
                                 unsigned(width), unsigned(height), 32, 0);
    if (!image) return;
    p.plainData.assign(size_t(image->bytes_per_line) * size_t(height), 0);
    image->data = p.plainData.data();
    p.images[0] = image;
}

// Waits until the server has processed the transfer of image I.
void awaitTransfer(X11Present& p, int i) {
    const unsigned long serial = p.pendingSerial[i];
    if (serial == 0) return;
    for (int idle = 0; LastKnownRequestProcessed(p.display) < serial;) {
        XEvent event;
        if (XCheckTypedEvent(p.display, p.completionEvent, &event)) continue;
        pollfd fd{ConnectionNumber(p.display), POLLIN, 0};
        if (poll(&fd, 1, 50) == 0 && ++idle >= 4) XSync(p.display, False); // never stuck
    }
    p.pendingSerial[i] = 0;
}

// Copies BYTES (a multiple of 16, both ends 16-byte aligned) with stores that bypass the
// cache: the server reads the image from memory anyway, and a frame larger than the cache
// would only push the renderer's tables out of it.
void streamCopy(char* to, const char* from, size_t bytes) {
#if defined(__SSE2__)
    for (size_t i = 0; i < bytes; i += 64) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    _mm_sfence();
#else
    std::memcpy(to, from, bytes);
#endif
}

// The image the surface is drawn into, -1 when it is none of ours.
int imageOf(const X11Present& p, const Surface& surface) {
    for (int i = 0; i < 2; ++i)
        if (p.images[i] &&
            reinterpret_cast<const char*>(surface.pixels.data()) == p.images[i]->data)
            return i;
    return -1;
}

// Sends image I to the window in one request.
void send(X11Present& p, int i) {
    XImage* image = p.images[i];
    if (p.images[1]) {
        p.pendingSerial[i] = NextRequest(p.display);
        XShmPutImage(p.display, p.window, p.gc, image, 0, 0, 0, 0, unsigned(p.width),
                     unsigned(p.height), True);
    } else {
        XPutImage(p.display, p.window, p.gc, image, 0, 0, 0, 0, unsigned(p.width),
                  unsigned(p.height));
    }
    p.lastSent = i;
}

// Makes the surface draw into image I once the server has taken what it holds.
void lend(X11Present& p, Surface& surface, int i) {
    awaitTransfer(p, i);
    surface.pixels.borrow(p.memory[i], reinterpret_cast<uint32_t*>(p.images[i]->data),
                          size_t(p.width) * size_t(p.height));
}

void convert(const X11Present& p, const Surface& surface, XImage* image) {
    const int width = std::min(surface.width, image->width);
    const int height = std::min(surface.height, image->height);
    const int bpp = image->bits_per_pixel;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    const bool wholeRows = width == surface.width && image->bytes_per_line == width * 4;
    const bool aligned = ((reinterpret_cast<uintptr_t>(image->data) |
                           reinterpret_cast<uintptr_t>(surface.pixels.data())) &
                          15) == 0;
    if (p.format == PixelFormat::sameAsSurface && bpp == 32 && wholeRows && aligned) {
        const size_t head = bytes & ~size_t(63);
        streamCopy(image->data, reinterpret_cast<const char*>(surface.pixels.data()), head);
        std::memcpy(image->data + head, reinterpret_cast<const char*>(surface.pixels.data()) + head,
                    bytes - head);
        return;
    }
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = surface.pixels.data() + size_t(y) * size_t(surface.width);
        char* row = image->data + size_t(y) * size_t(image->bytes_per_line);
        if (p.format == PixelFormat::sameAsSurface && bpp == 32) {
            std::memcpy(row, in, size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t c = in[x];
            // A sum: the channels' pixel bits, or the cube's index.
            uint32_t v = p.channel[0][(c >> 16) & 0xFF] + p.channel[1][(c >> 8) & 0xFF] +
                         p.channel[2][c & 0xFF];
            if (p.format == PixelFormat::palette) v = uint32_t(p.cube[v]);
            if (bpp == 32) {
                std::memcpy(row + size_t(x) * 4, &v, 4);
            } else if (bpp == 16) {
                const uint16_t s = uint16_t(v);
                std::memcpy(row + size_t(x) * 2, &s, 2);
            } else if (bpp == 8) {
                row[x] = char(v);
            } else if (bpp == 24 && image->byte_order == LSBFirst) {
                row[x * 3] = char(v), row[x * 3 + 1] = char(v >> 8), row[x * 3 + 2] = char(v >> 16);
            } else {
                XPutPixel(image, x, y, v);
            }
        }
    }
}

} // namespace

void x11PresentOpen(X11Present& p, ::Display* display, Window window, Visual* visual, int depth,
                    Colormap colormap) {
    x11PresentClose(p);
    p.display = display;
    p.window = window;
    p.visual = visual;
    p.depth = depth;
    p.colormap = colormap;
    p.gc = XCreateGC(display, window, 0, nullptr);
    XSetGraphicsExposures(display, p.gc, False);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    p.shmOffered = XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
    p.completionEvent = p.shmOffered ? XShmGetEventBase(display) + ShmCompletion : -1;
    chooseFormat(p);
}

void x11PresentFrame(X11Present& p, Surface& surface) {
    if (!p.display || surface.width <= 0 || surface.height <= 0) return;
    if (surface.width != p.width || surface.height != p.height || !p.images[0])
        makeImages(p, surface.width, surface.height);
    if (!p.images[0]) return;
    // Drawn into an image lent after its last transfer ended: it goes as it is.
    int i = imageOf(p, surface);
    if (i < 0) {
        i = p.images[1] ? p.nextImage : 0;
        awaitTransfer(p, i);
        convert(p, surface, p.images[i]);
    }
    send(p, i);
    XFlush(p.display);
    if (p.images[1]) p.nextImage = 1 - i;
    if (p.direct) lend(p, surface, 1 - i);
}

void x11PresentRepeat(X11Present& p) {
    if (!p.display || p.lastSent < 0 || !p.images[p.lastSent]) return;
    send(p, p.lastSent);
    XFlush(p.display);
}

void x11PresentFinish(X11Present& p) {
    if (!p.display) return;
    awaitTransfer(p, 0), awaitTransfer(p, 1);
}

void x11PresentClose(X11Present& p) {
    if (!p.display) return;
    freeImage(p, 0), freeImage(p, 1);
    if (p.gc) XFreeGC(p.display, p.gc);
    if (!p.cube.empty()) {
        std::vector<unsigned long> pixels = p.cube;
        std::sort(pixels.begin(), pixels.end());
        pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
        x11TrapErrors(); // black may not be ours to free
        XFreeColors(p.display, p.colormap, pixels.data(), int(pixels.size()), 0);
        x11UntrapErrors(p.display);
    }
    p = X11Present{};
}

void x11PresentBorders(X11Present& p, int windowWidth, int windowHeight) {
    if (!p.display || (windowWidth <= p.width && windowHeight <= p.height)) return;
    XSetForeground(p.display, p.gc, BlackPixel(p.display, DefaultScreen(p.display)));
    const int w = std::min(p.width, windowWidth), h = std::min(p.height, windowHeight);
    if (windowWidth > w)
        XFillRectangle(p.display, p.window, p.gc, w, 0, unsigned(windowWidth - w),
                       unsigned(windowHeight));
    if (windowHeight > h)
        XFillRectangle(p.display, p.window, p.gc, 0, h, unsigned(w), unsigned(windowHeight - h));
    XFlush(p.display);
}

bool x11PresentOwnsEvent(const X11Present& p, const XEvent& event) {
    return p.completionEvent >= 0 && event.type == p.completionEvent;
}

} // namespace platform::internal

namespace platform::internal {

bool x11MonitorOff(::Display* display) {
    using namespace std::chrono;
    // Written here only: the last answer and when it was asked.
    static int hasDpms = -1;
    static bool off = false;
    static steady_clock::time_point asked;
    if (hasDpms < 0) {
        int event = 0, error = 0;
        hasDpms = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    }
    if (!hasDpms) return false;
    const auto now = steady_clock::now();
    if (now - asked < seconds(1)) return off;
    asked = now;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    off = DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
    return off;
}

} // namespace platform::internal
