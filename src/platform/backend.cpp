// Backend choice, the clock, message boxes and the cursor.
#include "platform/platform.h"

#include "platform/internal.h"
#include "platform/window_backends.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace internal {

uint32_t headlessClockMs = 0;

long envInteger(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

std::string oneLine(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += "\\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace internal

bool headless() {
    static const bool chosen = [] {
        const char* mode = std::getenv("QZSAVER_DISPLAY");
        if (mode && std::strcmp(mode, "headless") == 0) return true;
        const char* x = std::getenv("DISPLAY");
        return !x || !*x;
    }();
    return chosen;
}

namespace {
bool hostedMode = false; // written once, by useHostedWindow
} // namespace

std::string displayProblem() {
    const char* mode = std::getenv("QZSAVER_DISPLAY");
    if (mode && std::strcmp(mode, "headless") == 0) return {};
    const char* x = std::getenv("DISPLAY");
    if (x && *x) return {};
    return "no X display: DISPLAY is not set. QZ!Saver needs an X display (in a Wayland "
           "session, XWayland) or QZSAVER_DISPLAY=headless for a run without a screen.";
}

bool useHostedWindow(unsigned long window, const std::string& name, std::string& error) {
    hostedMode = true;
    return headless() || hostedBackend::open(window, name, error);
}

bool hosted() {
    return hostedMode;
}

bool dialogsAsText() {
    return headless() || hostedMode;
}

uint32_t tickCount() {
    if (headless()) return internal::headlessClockMs;
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void messageBox(const std::string& text, const std::string& caption) {
    if (dialogsAsText()) {
        std::fprintf(stderr, "message: %s: %s\n", internal::displayText(caption).c_str(),
                     internal::displayText(internal::oneLine(text)).c_str());
        std::fflush(stderr);
        return;
    }
    internal::desktopMessageBox(text, caption);
}

void setBusyCursor(bool busy) {
    if (!dialogsAsText()) internal::desktopBusyCursor(busy);
}

} // namespace platform
