// Backend choice and the helpers every backend shares.
#include "platform/platform.h"

#include "platform/window_backends.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace internal {

uint32_t headlessClockMs = 0;

// The whole text has to be a decimal number: "12" gives 12, while "12x", an empty value or an
// unset variable gives FALLBACK.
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

// A table stays null until its backend is offered, as useDesktopBackend does for desktopTable;
// chooseKind reads null as "not available".
const Backend* desktopTable = nullptr;
const Backend* hostedTable = nullptr;
const Backend* waylandTable = nullptr;
bool (*openHostedWindow)(unsigned long, const std::string&, std::string&) = nullptr;
int hostedMonitorIndex = 0;

namespace {

bool hostedMode = false;                              // written once, by useHostedWindow
BackendRequest requested = BackendRequest::automatic; // written by requestBackend

enum class Kind { headless, x11, wayland };

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// QZSAVER_BACKEND as a request; a value that names no backend is reported once and ignored.
BackendRequest requestFromEnvironment() {
    const char* text = std::getenv("QZSAVER_BACKEND");
    if (!text || !*text) return BackendRequest::automatic;
    const std::string name = text;
    if (name == "x11") return BackendRequest::x11;
    if (name == "wayland") return BackendRequest::wayland;
    if (name == "headless") return BackendRequest::headless;
    std::fprintf(
        stderr, "qzsaver: QZSAVER_BACKEND=\"%s\" is not x11, wayland or headless; ignored\n", text);
    return BackendRequest::automatic;
}

// A request made by the program outweighs QZSAVER_BACKEND, which is read only while the request is
// still automatic.
BackendRequest effectiveRequest() {
    return requested != BackendRequest::automatic ? requested : requestFromEnvironment();
}

// A program that offers no display backend always runs headless.
Kind chooseKind(BackendRequest request) {
    // This test comes first, so QZSAVER_DISPLAY=headless overrides even an explicit request for
    // x11 or wayland.
    const char* mode = std::getenv("QZSAVER_DISPLAY");
    if (mode && std::strcmp(mode, "headless") == 0) return Kind::headless;
    switch (request) {
    case BackendRequest::headless:
        return Kind::headless;
    // A named backend that is not offered falls back to headless, not to the other display
    // backend.
    case BackendRequest::x11:
        return desktopTable ? Kind::x11 : Kind::headless;
    case BackendRequest::wayland:
        return waylandTable ? Kind::wayland : Kind::headless;
    case BackendRequest::automatic:
        break;
    }
    // Wayland is tried first because a Wayland session with XWayland sets both variables; X11 is
    // then chosen only if no Wayland table is offered.
    if (waylandTable && isSet("WAYLAND_DISPLAY")) return Kind::wayland;
    if (desktopTable && isSet("DISPLAY")) return Kind::x11;
    return Kind::headless;
}

// The first call fixes the backend for the rest of the run. headless(), wayland() and backend()
// all come through here, so requestBackend has to be called before any of them to have an effect.
Kind kind() {
    static const Kind chosen = chooseKind(effectiveRequest());
    return chosen;
}

} // namespace

const Backend& backend() {
    switch (kind()) {
    case Kind::headless:
        return headlessTable;
    case Kind::wayland:
        return *waylandTable;
    case Kind::x11:
        break;
    }
    // Hosted mode is no kind of its own: it swaps the table used under Kind::x11, and chooseKind
    // returns that kind only when desktopTable is set.
    return hostedMode ? *hostedTable : *desktopTable;
}

} // namespace internal

void requestBackend(BackendRequest request) {
    internal::requested = request;
}

// An empty result means no problem was found. The request is worked out anew instead of through
// kind(), so calling this does not yet fix the backend.
std::string displayProblem() {
    using internal::isSet;
    const char* mode = std::getenv("QZSAVER_DISPLAY");
    if (mode && std::strcmp(mode, "headless") == 0) return {};
    switch (internal::effectiveRequest()) {
    case BackendRequest::headless:
        return {};
    case BackendRequest::x11:
        if (isSet("DISPLAY")) return {};
        return "no X display: DISPLAY is not set (an X display, or XWayland in a Wayland "
               "session, is needed here).";
    case BackendRequest::wayland:
        if (!internal::waylandTable) return "this qzsaver was built without Wayland.";
        if (isSet("WAYLAND_DISPLAY")) return {};
        return "no Wayland display: WAYLAND_DISPLAY is not set.";
    case BackendRequest::automatic:
        break;
    }
    if ((internal::waylandTable && isSet("WAYLAND_DISPLAY")) || isSet("DISPLAY")) return {};
    return "no display: neither WAYLAND_DISPLAY nor DISPLAY is set. QZ!Saver needs a Wayland "
           "or an X display, or QZSAVER_DISPLAY=headless for a run without a screen.";
}

// Headless runs succeed without opening a window and leave ERROR untouched. The hosted flag is set
// first and stays set even if opening fails.
bool useHostedWindow(unsigned long window, const std::string& name, std::string& error) {
    internal::hostedMode = true;
    return headless() || internal::openHostedWindow(window, name, error);
}

bool hosted() {
    return internal::hostedMode;
}

bool wayland() {
    return internal::kind() == internal::Kind::wayland;
}

int monitorIndex() {
    // An unset or malformed QZSAVER_MONITOR gives 0, and a negative one is raised to 0.
    if (headless()) return int(std::max(internal::envInteger("QZSAVER_MONITOR", 0), 0L));
    return internal::hostedMode ? internal::hostedMonitorIndex : 0;
}

// False only for the X11 backend outside hosted mode.
bool dialogsAsText() {
    return headless() || wayland() || internal::hostedMode;
}

bool headless() {
    return internal::kind() == internal::Kind::headless;
}

} // namespace platform
