// Backend choice and the helpers every backend shares.
#include "platform/platform.h"

#include "platform/window_backends.h"

#include <algorithm>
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

const Backend* desktopTable = nullptr;
const Backend* hostedTable = nullptr;
bool (*openHostedWindow)(unsigned long, const std::string&, std::string&) = nullptr;
int hostedMonitorIndex = 0;

namespace {
bool hostedMode = false; // written once, by useHostedWindow
} // namespace

const Backend& backend() {
    if (headless()) return headlessTable;
    return hostedMode ? *hostedTable : *desktopTable;
}

} // namespace internal

std::string displayProblem() {
    const char* mode = std::getenv("QZSAVER_DISPLAY");
    if (mode && std::strcmp(mode, "headless") == 0) return {};
    const char* x = std::getenv("DISPLAY");
    if (x && *x) return {};
    return "no X display: DISPLAY is not set. QZ!Saver needs an X display (in a Wayland "
           "session, XWayland) or QZSAVER_DISPLAY=headless for a run without a screen.";
}

bool useHostedWindow(unsigned long window, const std::string& name, std::string& error) {
    internal::hostedMode = true;
    return headless() || internal::openHostedWindow(window, name, error);
}

bool hosted() {
    return internal::hostedMode;
}

int monitorIndex() {
    if (headless()) return int(std::max(internal::envInteger("QZSAVER_MONITOR", 0), 0L));
    return internal::hostedMode ? internal::hostedMonitorIndex : 0;
}

bool dialogsAsText() {
    return headless() || internal::hostedMode;
}

bool headless() {
    static const bool chosen = [] {
        if (!internal::desktopTable) return true;
        const char* mode = std::getenv("QZSAVER_DISPLAY");
        if (mode && std::strcmp(mode, "headless") == 0) return true;
        const char* x = std::getenv("DISPLAY");
        return !x || !*x;
    }();
    return chosen;
}

} // namespace platform
