// The saver program run on an X server of a test's own, and what the tests look at on that
// server: pictures of windows, the windows there are, the pointer.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One run of the saver program.
struct Saver {
    pid_t pid = -1;
    std::string errFile;
    std::optional<int> exitCode; // set once it has ended (-1: by a signal)

    // Starts qzsaver ARGS with exactly the environment ENV, in the folder "/".
    void start(const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& err) {
        errFile = err;
        pid = fork();
        if (pid == 0) {
            if (chdir("/") != 0) _exit(126);
            const int out = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 2);
            std::vector<std::string> argStore = {std::string(QZ_BINARY_DIR) + "/qzsaver"};
            argStore.insert(argStore.end(), args.begin(), args.end());
            std::vector<char*> argv, envp;
            for (auto& a : argStore)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            std::vector<std::string> envStore = env;
            for (auto& e : envStore)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }

    // True when it has ended within LIMIT.
    bool endsWithin(std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            std::this_thread::sleep_for(5ms);
        } while (Clock::now() < until);
        return false;
    }

    bool running() { return !exitCode && !endsWithin(0ms); }

    std::string log() const {
        FILE* f = std::fopen(errFile.c_str(), "rb");
        std::string text;
        if (!f) return text;
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += char(c);
        std::fclose(f);
        return text;
    }

    ~Saver() {
        if (pid > 0 && !exitCode) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }
};

// One grab of a window: 0x00RRGGBB pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    double litShare() const {
        size_t lit = 0;
        for (uint32_t p : pixels)
            lit += (p & 0xFFFFFF) != 0;
        return pixels.empty() ? 0 : double(lit) / double(pixels.size());
    }
    // The centre of the box around every lit pixel.
    void litCentre(double& x, double& y) const {
        int x0 = width, x1 = -1, y0 = height, y1 = -1;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                if (pixels[size_t(j) * size_t(width) + size_t(i)] & 0xFFFFFF)
                    x0 = std::min(x0, i), x1 = std::max(x1, i), y0 = std::min(y0, j),
                    y1 = std::max(y1, j);
        x = (x0 + x1) / 2.0, y = (y0 + y1) / 2.0;
    }
};

// The part W x H at (X, Y) of window WIN.
inline Picture grabArea(Display* d, Window win, int x0, int y0, int width, int height) {
    Picture p;
    XImage* image =
        XGetImage(d, win, x0, y0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = width, p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
}

inline Picture grab(Display* d, Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    return grabArea(d, w, 0, 0, a.width, a.height);
}

inline std::set<Window> topLevelWindows(Display* d) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    std::set<Window> out(children, children + count);
    if (children) XFree(children);
    return out;
}

inline void pointer(Display* d, int& x, int& y) {
    Window root, child;
    int wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
}

// Waits up to LIMIT for the window to show a lit picture.
inline bool awaitPicture(Display* d, Window w, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    do {
        if (grab(d, w).litShare() > 0) return true;
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < until);
    return false;
}
