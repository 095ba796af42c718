// Frames reach windows of every visual the saver supports, in both transfers: 24-bit and
// 16-bit TrueColor get the frame's colours to the precision of their masks, an 8-bit palette
// visual the nearest colour of the saver's 6 x 6 x 6 cube. On a visual that takes our pixels
// as they are, frames are drawn straight into the shared images, and the window never shows
// one before it is sent; the images' memory is released however the saver ends.
#include "support/tempdir.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Status) would rename gtest's own names.
#include "raster/gdi.h"
#include "x11/x11_present.h"
#include "xserver.h"

#include <X11/Xutil.h>
#include <sys/shm.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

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

// The window's 0x00RRGGBB pixels, for a 24-bit TrueColor visual of our layout.
std::vector<uint32_t> grab(Display* d, Window w, int width, int height) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// Writes a frame of W x H numbered N into SURFACE's pixels, rows FROM .. TO - 1 only.
void drawRows(Surface& s, int n, int from, int to) {
    for (int y = from; y < to; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[size_t(y) * size_t(s.width) + size_t(x)] =
                uint32_t(n * 0x3B29F1u + unsigned(x) * 0x10307u + unsigned(y) * 0x70103u) &
                0xFFFFFF;
}

std::vector<uint32_t> pixelsOf(const Surface& s) {
    return {s.pixels.begin(), s.pixels.end()};
}

// A window of W x H at the origin of D's root, mapped.
Window mappedWindow(Display* d, int width, int height) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, unsigned(width),
                                         unsigned(height), 0, 0, 0);
    XMapWindow(d, w);
    return w;
}

// Opens PRESENT on window W with the window's own visual, as the saver does; returns the
// window's attributes.
XWindowAttributes openPresent(Display* d, Window w, platform::internal::X11Present& present) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    platform::internal::x11PresentOpen(present, d, w, a.visual, a.depth, a.colormap);
    return a;
}

// Shared-memory segments that process PID created and that still exist.
int segmentsOf(pid_t pid) {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line); // the column names
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key, id, perms, size, creator;
        if (fields >> key >> id >> perms >> size >> creator && creator == pid) ++count;
    }
    return count;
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
            const Window w = mappedWindow(d, 64, 32);
            platform::internal::X11Present present;
            const XWindowAttributes a = openPresent(d, w, present);
            if (!shared) present.shmOffered = false;
            Surface surface = testFrame();
            const Surface frame = surface;
            platform::internal::x11PresentFrame(present, surface);
            platform::internal::x11PresentFinish(present);
            EXPECT_EQ(present.images[1] != nullptr, shared);
            // Only a shared image of our own layout takes the next frame as it is drawn;
            // every other surface keeps its memory and its frame.
            EXPECT_EQ(surface.pixels.borrowed(), shared && depth == 24);
            if (!surface.pixels.borrowed()) {
                EXPECT_TRUE(surface.pixels == frame.pixels);
            }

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

// Frame after frame drawn into the shared images: the window shows each frame exactly as
// sent, never the one being drawn, also when it is exposed between two frames; the two
// images take turns, and a resize or a new surface goes back through one copy.
TEST(SharedImages, FramesAreDrawnInPlaceAndShownOnlyWhenSent) {
    XServer server;
    if (!server.start("256x256x24")) GTEST_SKIP() << "no Xvfb";
    Display* d = server.display;
    const int W = 61, H = 23; // an odd width: rows without padding all the same
    const Window w = mappedWindow(d, 100, 50);
    platform::internal::X11Present present;
    openPresent(d, w, present);
    ASSERT_TRUE(present.shmOffered) << "Xvfb without MIT-SHM";

    Surface surface;
    createSurface(surface, W, H);
    drawRows(surface, 1, 0, H);
    std::vector<uint32_t> shown = pixelsOf(surface);
    platform::internal::x11PresentFrame(present, surface); // the first frame is copied
    ASSERT_TRUE(present.direct);
    const uint32_t* images[2] = {reinterpret_cast<uint32_t*>(present.images[0]->data),
                                 reinterpret_cast<uint32_t*>(present.images[1]->data)};
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        ASSERT_TRUE(surface.pixels.borrowed());
        EXPECT_EQ(surface.pixels.data(), images[(n + 1) % 2]) << "the images take turns";
        // Half a frame drawn: the window still shows the last one, exposed or not.
        drawRows(surface, n, 0, H / 2);
        XSync(d, False);
        EXPECT_EQ(grab(d, w, W, H), shown);
        platform::internal::x11PresentRepeat(present);
        XSync(d, False);
        EXPECT_EQ(grab(d, w, W, H), shown);
        drawRows(surface, n, H / 2, H);
        shown = pixelsOf(surface);
        platform::internal::x11PresentFrame(present, surface);
        XSync(d, False);
        EXPECT_EQ(grab(d, w, W, H), shown);
    }

    // A new surface (a resize makes one) owns its memory: copied once, then drawn in place.
    createSurface(surface, W + 2, H);
    drawRows(surface, 7, 0, H);
    shown = pixelsOf(surface);
    platform::internal::x11PresentFrame(present, surface);
    XSync(d, False);
    EXPECT_EQ(grab(d, w, W + 2, H), shown);
    EXPECT_TRUE(surface.pixels.borrowed());
    drawRows(surface, 8, 0, H);
    shown = pixelsOf(surface);
    platform::internal::x11PresentFrame(present, surface);
    XSync(d, False);
    EXPECT_EQ(grab(d, w, W + 2, H), shown);

    // A copy of a surface owns its pixels.
    Surface copy = surface;
    EXPECT_FALSE(copy.pixels.borrowed());
    EXPECT_TRUE(copy.pixels == surface.pixels);
    copy.pixels[0] ^= 1;
    EXPECT_FALSE(copy.pixels == surface.pixels);

    // Closed, the server lets go of the images; the surface keeps its memory until it is done.
    const int ids[2] = {present.segments[0].shmid, present.segments[1].shmid};
    platform::internal::x11PresentClose(present);
    drawRows(surface, 9, 0, H); // would fault on memory already unmapped
    surface = Surface{};
    for (const int id : ids) {
        shmid_ds info{};
        EXPECT_NE(shmctl(id, IPC_STAT, &info), 0) << "segment " << id << " is left";
    }
    XDestroyWindow(d, w);
    server.stop();
}

// A hosted saver drawing into the images ends at SIGTERM without leaving a segment behind.
TEST(SharedImages, NoneIsLeftAfterSigterm) {
    XServer server;
    if (!server.start("320x200x24")) GTEST_SKIP() << "no Xvfb";
    Display* d = server.display;
    const Window w = mappedWindow(d, 320, 200);
    XSync(d, False);
    TempDir home;
    std::filesystem::copy_file(std::string(QZ_TEST_DATA) + "/saver/cube.qzl",
                               home.path + "/DEMO.QZL");
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY); // its progress lines
        dup2(null, 2);
        const std::string binary = std::string(QZ_BINARY_DIR) + "/qzsaver";
        const std::string id = std::to_string(w);
        const std::string display = "DISPLAY=" + server.name, homeVar = "HOME=" + home.path;
        const char* argv[] = {binary.c_str(),    "--window-id", id.c_str(), "--folder",
                              home.path.c_str(), "--fps",       "0",        nullptr};
        const char* envp[] = {display.c_str(), homeVar.c_str(), nullptr};
        execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp));
        _exit(127);
    }
    using namespace std::chrono_literals;
    int seen = 0;
    for (int i = 0; i < 500 && (seen = segmentsOf(pid)) < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(seen, 2) << "the saver did not make its two images";
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int left = 0;
    for (int i = 0; i < 200 && (left = segmentsOf(pid)) > 0; ++i) {
        XSync(d, False); // the server lets go once it has seen the connection close
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(left, 0);
    XDestroyWindow(d, w);
    server.stop();
}
