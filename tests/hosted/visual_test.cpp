// Frames reach windows of every visual the saver supports, in both transfers: 24-bit and
// 16-bit TrueColor get the frame's colours to the precision of their masks, an 8-bit palette
// visual the nearest colour of the saver's 6 x 6 x 6 cube.
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Status) would rename gtest's own names.
#include "platform/gdi.h"
#include "platform/x11_present.h"
#include "xserver.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>

namespace {

// A frame of 64 x 32 with every pixel a different colour.
Surface testFrame() {
    Surface s;
    createSurface(s, 64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            s.pixels[size_t(y) * 64 + size_t(x)] =
                uint32_t(x * 4) << 16 | uint32_t(y * 8) << 8 | uint32_t((x * 7 + y * 13) & 255);
    return s;
}

// The channel of PIXEL under MASK as 0..255, and how far it may be from the frame's byte.
int channel(unsigned long pixel, unsigned long mask, int& tolerance) {
    const int bits = std::popcount(mask);
    tolerance = bits >= 8 ? 0 : (1 << (8 - bits)) - 1;
    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
    return bits >= 8 ? int(value >> (bits - 8)) : int(value << (8 - bits));
}

} // namespace

TEST(Visuals, EveryDepthShowsTheFramesColours) {
    for (const int depth : {24, 16, 8}) {
        XServer server;
        if (!server.start(("256x256x" + std::to_string(depth)).c_str()))
            GTEST_SKIP() << "no Xvfb at depth " << depth;
        Display* d = server.display;
        for (const bool shared : {true, false}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (shared ? " shared" : " plain"));
            const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 64, 32, 0, 0, 0);
            XMapWindow(d, w);
            XWindowAttributes a{};
            XGetWindowAttributes(d, w, &a);
            platform::internal::X11Present present;
            platform::internal::x11PresentOpen(present, d, w, a.visual, a.depth, a.colormap);
            if (!shared) present.shmOffered = false;
            const Surface frame = testFrame();
            platform::internal::x11PresentFrame(present, frame);
            platform::internal::x11PresentFinish(present);
            EXPECT_EQ(present.images[1] != nullptr, shared);

            XImage* image = XGetImage(d, w, 0, 0, 64, 32, AllPlanes, ZPixmap);
            ASSERT_NE(image, nullptr);
            int wrong = 0, exact = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    const uint32_t want = frame.pixels[size_t(y) * 64 + size_t(x)];
                    const int wr = int(want >> 16), wg = int(want >> 8 & 255), wb = int(want & 255);
                    const unsigned long pixel = XGetPixel(image, x, y);
                    int r, g, b, tr, tg, tb;
                    if (depth <= 8) {
                        XColor c{};
                        c.pixel = pixel;
                        XQueryColor(d, a.colormap, &c);
                        r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
                        // The cube's level of each byte, 0..5, shown as level * 255 / 5; a
                        // colour map too full for the whole cube gives the nearest colour it
                        // has, one level off at most.
                        const auto level = [](int v) { return (v * 6 >> 8) * 255 / 5; };
                        const int step = 52;
                        wrong += std::abs(r - level(wr)) > step || std::abs(g - level(wg)) > step ||
                                 std::abs(b - level(wb)) > step;
                        exact += r == level(wr) && g == level(wg) && b == level(wb);
                        continue;
                    }
                    r = channel(pixel, a.visual->red_mask, tr);
                    g = channel(pixel, a.visual->green_mask, tg);
                    b = channel(pixel, a.visual->blue_mask, tb);
                    wrong +=
                        std::abs(r - wr) > tr || std::abs(g - wg) > tg || std::abs(b - wb) > tb;
                }
            EXPECT_EQ(wrong, 0);
            if (depth <= 8) {
                EXPECT_GT(exact, 32 * 64 / 2) << "most colours are the cube's own";
            }
            XDestroyImage(image);
            platform::internal::x11PresentClose(present);
            XDestroyWindow(d, w);
        }
        server.stop();
    }
}
