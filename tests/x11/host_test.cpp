// A small screen-saver host: it makes a window on an X server of its own and runs the saver in
// it the way the desktops' savers are run (XSCREENSAVER_WINDOW, `env -i DISPLAY HOME PATH`,
// the directory "/"), then looks at the screen, the pointer, the server's idle time and the
// saver's exit.
#include "support/tempdir.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Status) would rename gtest's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include "saver_process.h"
#include "xserver.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

unsigned long idleMs(Display* d) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    XScreenSaverQueryInfo(d, DefaultRootWindow(d), info);
    const unsigned long idle = info->idle;
    XFree(info);
    return idle;
}

class HostTest : public testing::Test {
  protected:
    static XServer server;
    static bool started;

    static void SetUpTestSuite() { started = server.start("1024x768x24"); }
    static void TearDownTestSuite() { server.stop(); }

    TempDir home;
    std::string scenes = home.path + "/scenes";

    void SetUp() override {
        if (!started) GTEST_SKIP() << "no Xvfb";
        // The marker file where a saver with only HOME finds it, naming a folder with a demo
        // scene: a tumbling cube, no time limit.
        std::filesystem::create_directories(scenes);
        std::filesystem::copy_file(std::string(QZ_TEST_DATA) + "/saver/cube.qzl",
                                   scenes + "/DEMO.QZL");
        home.write(".config/qzsaver/qz!saver.inf", scenes + "/\r\n");
    }

    Display* d() const { return server.display; }

    Window makeWindow(int width, int height) {
        const Window w = XCreateSimpleWindow(d(), DefaultRootWindow(d()), 10, 10, unsigned(width),
                                             unsigned(height), 0, 0, 0);
        XMapWindow(d(), w);
        XSync(d(), False);
        return w;
    }

    // The environment a desktop's saver gets: DISPLAY, HOME, PATH and what EXTRA adds.
    std::vector<std::string> hostEnvironment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> env = {"DISPLAY=" + server.name, "HOME=" + home.path,
                                        std::string("PATH=") + std::getenv("PATH")};
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }
};

XServer HostTest::server;
bool HostTest::started = false;

std::string windowText(Window w, bool hex) {
    char text[32];
    std::snprintf(text, sizeof text, hex ? "0x%lx" : "%lu", w);
    return text;
}

TEST_F(HostTest, DrawsIntoTheHostsWindowAndLeavesInputAndPointerToTheHost) {
    const struct {
        int width, height;
        bool hex;
    } cases[] = {{640, 400, true}, {640, 400, false}, {320, 200, true}, {320, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.hex ? " hex" : " decimal"));
        const Window w = makeWindow(c.width, c.height);
        const std::set<Window> before = topLevelWindows(d());
        int px0, py0;
        pointer(d(), px0, py0);
        Saver saver;
        saver.start({"--root"}, hostEnvironment({"XSCREENSAVER_WINDOW=" + windowText(w, c.hex)}),
                    home.path + "/err.txt");
        ASSERT_TRUE(awaitPicture(d(), w, 5000ms)) << saver.log();
        EXPECT_EQ(topLevelWindows(d()), before) << "a window of its own appeared";

        const unsigned long idle0 = idleMs(d());
        const Picture first = grab(d(), w);
        std::this_thread::sleep_for(1s);
        const Picture second = grab(d(), w);
        EXPECT_GT(first.litShare(), 0.001);
        EXPECT_GT(second.litShare(), 0.001);
        EXPECT_NE(first.pixels, second.pixels) << "the picture does not move";
        int px1, py1;
        pointer(d(), px1, py1);
        EXPECT_EQ(px1, px0);
        EXPECT_EQ(py1, py0);
        EXPECT_GE(idleMs(d()), idle0 + 800) << "the server's idle time was reset";

        // The host's input: the pointer crosses the window, keys are pressed.
        XTestFakeMotionEvent(d(), -1, 20, 20, 0);
        XTestFakeMotionEvent(d(), -1, 200, 150, 0);
        const KeyCode key = XKeysymToKeycode(d(), XK_a);
        XTestFakeKeyEvent(d(), key, True, 0), XTestFakeKeyEvent(d(), key, False, 0);
        XTestFakeButtonEvent(d(), 1, True, 0), XTestFakeButtonEvent(d(), 1, False, 0);
        XSync(d(), False);
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(saver.running()) << "input ended the saver: " << saver.log();

        // SIGUSR1: the next scene (the demo file again), which is loaded anew.
        const auto loads = [&] {
            const std::string log = saver.log();
            size_t n = 0;
            for (size_t at = 0; (at = log.find("\nprogress: ", at)) != std::string::npos; ++at)
                ++n;
            return n;
        };
        const size_t loadsBefore = loads();
        kill(saver.pid, SIGUSR1);
        std::this_thread::sleep_for(500ms);
        EXPECT_GT(loads(), loadsBefore) << saver.log();
        EXPECT_TRUE(saver.running());

        // A larger window: the picture moves to the middle of the new size.
        const int newWidth = c.width * 3 / 2, newHeight = c.height * 3 / 2;
        XResizeWindow(d(), w, unsigned(newWidth), unsigned(newHeight));
        XSync(d(), False);
        std::this_thread::sleep_for(700ms);
        const Picture resized = grab(d(), w);
        double cx, cy;
        resized.litCentre(cx, cy);
        EXPECT_NEAR(cx, newWidth / 2.0, newWidth * 0.1);
        EXPECT_NEAR(cy, newHeight / 2.0, newHeight * 0.1);

        kill(saver.pid, SIGTERM);
        ASSERT_TRUE(saver.endsWithin(1000ms)) << "SIGTERM did not end it within a second";
        EXPECT_EQ(saver.exitCode, 0);
        EXPECT_EQ(saver.log().find("message:"), std::string::npos) << saver.log();
        XDestroyWindow(d(), w);
    }
}

// CPU time of process PID so far, in seconds.
double cpuSeconds(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    const char* p = std::strrchr(text, ')');
    if (!p || n == 0) return 0;
    unsigned long utime = 0, stime = 0;
    std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

TEST_F(HostTest, NothingIsDrawnWhileTheWindowCannotBeSeen) {
    const Window w = makeWindow(320, 200);
    // Unpaced, so that drawing shows in the CPU time.
    Saver saver;
    saver.start({"--window-id", windowText(w, false), "--fps", "0"}, hostEnvironment(),
                home.path + "/err.txt");
    ASSERT_TRUE(awaitPicture(d(), w, 5000ms)) << saver.log();
    const auto cpuOver = [&](std::chrono::milliseconds span) {
        const double before = cpuSeconds(saver.pid);
        std::this_thread::sleep_for(span);
        return cpuSeconds(saver.pid) - before;
    };
    // The CPU seconds of the first half second, out of the next few, that PASSES accepts (the
    // last one measured when none does): on a loaded machine the saver may take a moment to
    // hear of the change, or get less of the processor for a while.
    const auto settles = [&](auto passes) {
        double used = 0;
        for (int i = 0; i < 8; ++i)
            if (passes(used = cpuOver(500ms))) break;
        return used;
    };
    EXPECT_GT(settles([](double s) { return s > 0.1; }), 0.1)
        << "an unpaced saver draws all the time";

    const char* ways[] = {"unmapped", "covered"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        Window cover = 0;
        if (way == ways[0]) {
            XUnmapWindow(d(), w);
        } else {
            cover = XCreateSimpleWindow(d(), DefaultRootWindow(d()), 0, 0, 400, 300, 0, 0, 0);
            XMapRaised(d(), cover);
        }
        XSync(d(), False);
        EXPECT_LT(settles([](double s) { return s < 0.025; }), 0.025) << "it draws for nobody";
        if (cover)
            XDestroyWindow(d(), cover);
        else
            XMapWindow(d(), w);
        XSync(d(), False);
        EXPECT_GT(settles([](double s) { return s > 0.1; }), 0.1)
            << "it does not draw again once it can be seen";
    }
    kill(saver.pid, SIGTERM);
    ASSERT_TRUE(saver.endsWithin(1000ms));
    XDestroyWindow(d(), w);
}

TEST_F(HostTest, ADestroyedWindowEndsTheSaver) {
    const Window w = makeWindow(320, 200);
    Saver saver;
    saver.start({"--window-id", windowText(w, true)}, hostEnvironment(), home.path + "/err.txt");
    ASSERT_TRUE(awaitPicture(d(), w, 5000ms)) << saver.log();
    XDestroyWindow(d(), w);
    XSync(d(), False);
    ASSERT_TRUE(saver.endsWithin(2000ms)) << "still running after its window was destroyed";
    EXPECT_EQ(saver.exitCode, 0);
}

// A host's helper that starts the saver and is then killed without a word to it: the saver,
// which still has a window to draw into, must end with it.
TEST_F(HostTest, TheSaverEndsWithTheHelperThatStartedIt) {
    const Window w = makeWindow(320, 200);
    // The saver, orphaned, becomes this process's child, so that it can be waited for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int link[2];
    ASSERT_EQ(pipe(link), 0);
    const pid_t helper = fork();
    if (helper == 0) {
        Saver saver;
        saver.start({}, hostEnvironment({"XSCREENSAVER_WINDOW=" + windowText(w, true)}),
                    home.path + "/err.txt");
        (void)!write(link[1], &saver.pid, sizeof saver.pid);
        for (;;)
            pause();
    }
    Saver saver;
    ASSERT_EQ(read(link[0], &saver.pid, sizeof saver.pid), ssize_t(sizeof saver.pid));
    saver.errFile = home.path + "/err.txt";
    ASSERT_TRUE(awaitPicture(d(), w, 5000ms)) << saver.log();
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
    EXPECT_TRUE(saver.endsWithin(2000ms)) << "still running after its host's helper ended";
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    close(link[0]), close(link[1]);
    XDestroyWindow(d(), w);
}

TEST_F(HostTest, AWindowIdThatNamesNoWindowToDrawIntoExits1NamingIt) {
    // A window for input only has nothing to draw into.
    XSetWindowAttributes none{};
    const Window inputOnly = XCreateWindow(d(), DefaultRootWindow(d()), 0, 0, 100, 100, 0, 0,
                                           InputOnly, CopyFromParent, 0, &none);
    XMapWindow(d(), inputOnly);
    XSync(d(), False);
    const std::string inputOnlyId = windowText(inputOnly, true);
    const struct {
        std::vector<std::string> args;
        std::string env, named;
    } cases[] = {
        {{"--root"}, "XSCREENSAVER_WINDOW=garbage", "XSCREENSAVER_WINDOW=\"garbage\""},
        {{"--root"}, "XSCREENSAVER_WINDOW=0x7ffffff0", "XSCREENSAVER_WINDOW=\"0x7ffffff0\""},
        {{"--window-id", "2147483632"}, "", "\"2147483632\""},
        {{"/p", "0x7ffffff0"}, "", "\"0x7ffffff0\""},
        {{"--window-id", inputOnlyId}, "", "\"" + inputOnlyId + "\" is an InputOnly window"},
        {{"--root"}, "XSCREENSAVER_WINDOW=" + inputOnlyId, "InputOnly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::set<Window> before = topLevelWindows(d());
        Saver saver;
        saver.start(c.args,
                    hostEnvironment(c.env.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.env}),
                    home.path + "/err.txt");
        ASSERT_TRUE(saver.endsWithin(2000ms));
        EXPECT_EQ(saver.exitCode, 1);
        EXPECT_NE(saver.log().find(c.named), std::string::npos) << saver.log();
        EXPECT_EQ(topLevelWindows(d()), before);
        EXPECT_EQ(saver.log().find("X error"), std::string::npos) << saver.log();
    }
    XDestroyWindow(d(), inputOnly);
}

TEST_F(HostTest, WithoutMarkerFileTheRootWindowShowsTheSamples) {
    std::filesystem::remove(home.path + "/.config/qzsaver/qz!saver.inf");
    Saver saver;
    saver.start({"-root"}, hostEnvironment(), home.path + "/err.txt");
    ASSERT_TRUE(awaitPicture(d(), DefaultRootWindow(d()), 5000ms)) << saver.log();
    kill(saver.pid, SIGTERM);
    ASSERT_TRUE(saver.endsWithin(1000ms));
    EXPECT_EQ(saver.exitCode, 0);
    // The reminder is one line on standard error, nothing modal.
    const std::string log = saver.log();
    EXPECT_EQ(log.rfind("message: Info: ", 0), 0u) << log;
    EXPECT_EQ(log.find("message:", 1), std::string::npos) << log;
    // Paint the root black again for the next test.
    XClearWindow(d(), DefaultRootWindow(d()));
    XSync(d(), False);
}

} // namespace
