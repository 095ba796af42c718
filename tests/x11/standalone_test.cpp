// The saver on an X server of the test's own, split into two monitors of different sizes
// (xrandr --setmonitor) and without a window manager: standalone, what covers the monitors and
// what ends the saver besides the user's input; hosted, one instance on each monitor.
#include "support/tempdir.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Status) would rename gtest's own names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "saver_process.h"
#include "xserver.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

struct Monitor {
    int x, y, width, height;
};
const Monitor monitors[2] = {{0, 0, 640, 480}, {640, 0, 800, 600}};
constexpr unsigned long green = 0x00FF00; // the desktop: the root window's background

class StandaloneTest : public testing::Test {
  protected:
    static XServer server;
    static bool started;

    static void SetUpTestSuite() {
        started = server.start("1440x600x24");
        const std::string xrandr = "DISPLAY=" + server.name + " xrandr --setmonitor ";
        const std::string quiet = " >/dev/null";
        started =
            started &&
            std::system((xrandr + "qz-left 640/170x480/127+0+0 screen" + quiet).c_str()) == 0 &&
            std::system((xrandr + "qz-right 800/211x600/159+640+0 none" + quiet).c_str()) == 0;
        if (!started) return;
        Display* d = server.display;
        XSetWindowBackground(d, DefaultRootWindow(d), green);
        XClearWindow(d, DefaultRootWindow(d));
        XSync(d, False);
    }
    static void TearDownTestSuite() { server.stop(); }

    TempDir home;
    std::string scenes = home.path + "/scenes";
    Saver saver;

    void SetUp() override {
        if (!started) GTEST_SKIP() << "no Xvfb with xrandr";
        // A playlist of two tumbling cubes: a button or SIGUSR1 shows the next one.
        std::filesystem::create_directories(scenes);
        for (const char* name : {"/CUBE.QZL", "/OTHER.QZL"})
            std::filesystem::copy_file(std::string(QZ_TEST_DATA) + "/saver/cube.qzl",
                                       scenes + name);
        home.write(".config/qzsaver/qz!saver.inf", scenes + "/\r\n");
    }

    Display* d() const { return server.display; }

    // DISPLAY, HOME, PATH, EXTRA and the sanitizers' settings of a sanitizer build.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> env = {"DISPLAY=" + server.name, "HOME=" + home.path,
                                        std::string("PATH=") + std::getenv("PATH")};
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env.push_back(name + ("=" + std::string(value)));
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    void startSaver() { saver.start({"/s"}, environment(), home.path + "/err.txt"); }

    Picture monitorPicture(const Monitor& m) const {
        return grabArea(d(), DefaultRootWindow(d()), m.x, m.y, m.width, m.height);
    }

    // The monitor shows a scene edge to edge: something lit, no desktop.
    bool covered(const Monitor& m) const {
        const Picture p = monitorPicture(m);
        return p.litShare() > 0.001 &&
               std::find(p.pixels.begin(), p.pixels.end(), green) == p.pixels.end();
    }

    // Both monitors covered within LIMIT (with ONLYFIRST the first).
    bool awaitCovered(std::chrono::milliseconds limit, bool onlyFirst = false) const {
        const auto until = Clock::now() + limit;
        do {
            if (covered(monitors[0]) && (onlyFirst || covered(monitors[1]))) return true;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < until);
        return false;
    }

    // The top-level window shown at (X, Y) of the screen.
    Window windowAt(int x, int y) const {
        Window child = 0;
        int cx, cy;
        XTranslateCoordinates(d(), DefaultRootWindow(d()), DefaultRootWindow(d()), x, y, &cx, &cy,
                              &child);
        return child;
    }

    // The window at (X, Y) is another one than BEFORE within LIMIT: a new scene's.
    bool awaitNewWindowAt(int x, int y, Window before, std::chrono::milliseconds limit) const {
        const auto until = Clock::now() + limit;
        do {
            const Window now = windowAt(x, y);
            if (now != 0 && now != before) return true;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < until);
        return false;
    }
};

XServer StandaloneTest::server;
bool StandaloneTest::started = false;

TEST_F(StandaloneTest, CoversEveryMonitorWithTheSceneFittedToEach) {
    startSaver();
    ASSERT_TRUE(awaitCovered(10s)) << "the desktop shows: " << saver.log();
    for (const Monitor& m : monitors) {
        SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height));
        const Picture first = monitorPicture(m);
        std::this_thread::sleep_for(300ms);
        const Picture second = monitorPicture(m);
        EXPECT_NE(first.pixels, second.pixels) << "the picture does not move";
        double cx, cy;
        second.litCentre(cx, cy);
        EXPECT_NEAR(cx, m.width / 2.0, m.width * 0.15);
        EXPECT_NEAR(cy, m.height / 2.0, m.height * 0.15);
    }

    // The pointer is parked at (640, 480), over the second monitor: a button there shows the
    // next scene, on both monitors again.
    const Window first = windowAt(10, 10);
    XTestFakeButtonEvent(d(), 1, True, 0), XTestFakeButtonEvent(d(), 1, False, 0);
    XSync(d(), False);
    EXPECT_TRUE(awaitNewWindowAt(10, 10, first, 3000ms)) << saver.log();
    EXPECT_TRUE(saver.running());
    EXPECT_TRUE(awaitCovered(5s));

    XTestFakeRelativeMotionEvent(d(), -5, -5, 0);
    XSync(d(), False);
    ASSERT_TRUE(saver.endsWithin(2000ms)) << "still running after the pointer moved";
    EXPECT_EQ(saver.exitCode, 0);
}

TEST_F(StandaloneTest, SignalsDoWhatTheManualPageSays) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        startSaver(); // a fresh run for each signal
        ASSERT_TRUE(awaitCovered(10s, true)) << saver.log();
        // SIGUSR1: the next scene, and the saver goes on.
        const Window first = windowAt(10, 10);
        kill(saver.pid, SIGUSR1);
        EXPECT_TRUE(awaitNewWindowAt(10, 10, first, 3000ms)) << saver.log();
        EXPECT_TRUE(saver.running()) << "SIGUSR1 ended the saver";

        kill(saver.pid, signal);
        ASSERT_TRUE(saver.endsWithin(1000ms)) << "still running a second after the signal";
        EXPECT_EQ(saver.exitCode, 0);
        saver.exitCode.reset();
    }
}

// The configuration dialog has no scene to change: SIGUSR1 leaves it open, SIGTERM ends it
// with status 0.
TEST_F(StandaloneTest, SignalsEndTheConfigurationDialogToo) {
    const std::set<Window> before = topLevelWindows(d());
    saver.start({"/c"}, environment(), home.path + "/err.txt");
    const auto dialogShown = [&] {
        for (const Window w : topLevelWindows(d())) {
            XWindowAttributes a{};
            if (!before.count(w) && XGetWindowAttributes(d(), w, &a) && a.map_state == IsViewable)
                return true;
        }
        return false;
    };
    const auto until = Clock::now() + 10s;
    while (!dialogShown() && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(dialogShown()) << saver.log();
    kill(saver.pid, SIGUSR1);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(saver.running()) << "SIGUSR1 ended the dialog";
    kill(saver.pid, SIGTERM);
    ASSERT_TRUE(saver.endsWithin(1000ms)) << "still running a second after SIGTERM";
    EXPECT_EQ(saver.exitCode, 0);
}

// Another client destroys one of its windows, or the window manager asks to close it (Alt+F4):
// the saver ends at once, with status 0 and without complaints about missing windows.
TEST_F(StandaloneTest, EndsWhenItsWindowIsDestroyedOrClosed) {
    const Atom protocols = XInternAtom(d(), "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(d(), "WM_DELETE_WINDOW", False);
    const struct {
        const char* what;
        int x, y; // a point of the window's monitor
        bool destroy;
    } cases[] = {
        {"saver window destroyed", 10, 10, true},
        {"further output's window destroyed", 1000, 300, true},
        {"close request", 10, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startSaver();
        // Both monitors: the further output's window may come up a moment after the saver's.
        ASSERT_TRUE(awaitCovered(10s)) << saver.log();
        const Window w = windowAt(c.x, c.y);
        ASSERT_NE(w, 0u);
        if (c.destroy) {
            XDestroyWindow(d(), w);
        } else {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(d(), w, False, NoEventMask, &event);
        }
        XSync(d(), False);
        ASSERT_TRUE(saver.endsWithin(2000ms)) << "still running: " << saver.log();
        EXPECT_EQ(saver.exitCode, 0);
        EXPECT_EQ(saver.log().find("Bad"), std::string::npos) << saver.log();
        saver.exitCode.reset();
    }
}

// A cube whose six planes all have the colour R, G, B.
std::string cubeOfColour(int r, int g, int b) {
    std::string text = "BEGINOBJECT,Cube\r\nBEGINPLOT\r\n";
    const char* corners[] = {"A,-10,-10,-10", "B,10,-10,-10", "C,10,10,-10", "D,-10,10,-10",
                             "E,-10,-10,10",  "F,10,-10,10",  "G,10,10,10",  "H,-10,10,10"};
    for (const char* corner : corners)
        text += std::string(corner) + "\r\n";
    text += "ENDPLOT\r\nBEGINPLANE\r\n";
    const char* planes[] = {"1,2,3,4", "5,6,7,8", "1,2,6,5", "4,3,7,8", "1,4,8,5", "2,3,7,6"};
    const std::string colour =
        std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ",4,";
    for (const char* corners : planes)
        text += std::string("p,") + colour + corners + "\r\n";
    return text + "ENDPLANE\r\nENDOBJECT\r\n";
}

// True when the picture holds more reddish pixels than bluish ones.
bool mostlyRed(const Picture& p) {
    long balance = 0;
    for (uint32_t c : p.pixels) {
        const int r = int(c >> 16 & 0xFF), b = int(c & 0xFF);
        balance += r > b ? 1 : r < b ? -1 : 0;
    }
    return balance > 0;
}

// A host that starts one instance per monitor at the same moment (xsecurelock does): with the
// same numbers (the same seed, as instances started in the same second have) the one on the
// second monitor shows the other scene.
TEST_F(StandaloneTest, HostedInstancesOnNeighbouringMonitorsShowDifferentScenes) {
    std::filesystem::remove(scenes + "/CUBE.QZL");
    std::filesystem::remove(scenes + "/OTHER.QZL");
    home.write("scenes/RED.QZL", cubeOfColour(200, 0, 0));
    home.write("scenes/BLUE.QZL", cubeOfColour(0, 0, 200));
    for (const char* seed : {"7", "8"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        Saver instances[2];
        Window windows[2];
        for (int i = 0; i < 2; ++i) {
            const Monitor& m = monitors[i];
            windows[i] = XCreateSimpleWindow(d(), DefaultRootWindow(d()), m.x, m.y,
                                             unsigned(m.width), unsigned(m.height), 0, 0, 0);
            XMapWindow(d(), windows[i]);
            XSync(d(), False);
            instances[i].start({"--window-id", std::to_string(windows[i])},
                               environment({std::string("QZSAVER_SEED=") + seed}),
                               home.path + "/err" + std::to_string(i) + ".txt");
        }
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(awaitPicture(d(), windows[i], 5000ms)) << instances[i].log();
        std::this_thread::sleep_for(200ms);
        EXPECT_NE(mostlyRed(grab(d(), windows[0])), mostlyRed(grab(d(), windows[1])))
            << "both monitors show the same scene";
        for (int i = 0; i < 2; ++i) {
            kill(instances[i].pid, SIGTERM);
            EXPECT_TRUE(instances[i].endsWithin(1000ms));
            XDestroyWindow(d(), windows[i]);
        }
        XSync(d(), False);
    }
}

} // namespace
