// The command line: the Windows forms and the dash options.
#include "startup/command_line.h"

#include "startup/startup.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Only ASCII letters change and the length stays the same, so offsets found in the result also fit
// the original argument.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The /p forms: "/p ID" (ID the next argument) and "/p:ID". True when ARGS[I] is one;
// I then stands on the last argument it used.
bool readPreview(const std::vector<std::string>& args, size_t& i, std::string& windowId) {
    const std::string word = upper(args[i]);
    if (word.rfind("/P:", 0) == 0) {
        // The ID is cut from the original argument, not the upper-case copy, so it is kept as
        // written. "/p:" with nothing after it counts as the form and gives an empty ID.
        windowId = args[i].substr(3);
        return true;
    }
    if (word != "/P" || i + 1 >= args.size()) return false;
    windowId = args[++i];
    return true;
}

// A whole number from LOW to HIGH (at most four digits).
bool readCount(const std::string& text, int low, int high, int& count) {
    // The length limit keeps atoi far from overflow, but it counts leading zeros too: "1000"
    // passes and "01000" does not. Signs and spaces fail the digit test below.
    if (text.empty() || text.size() > 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    count = std::atoi(text.c_str());
    // COUNT has already been overwritten when the range test fails, so a caller must not use it
    // after false.
    return count >= low && count <= high;
}

// One dash option at ARGS[I]; false (with the error set) when it is wrong.
bool readDashOption(const std::vector<std::string>& args, size_t& i, CommandOptions& o) {
    std::string name = args[i].substr(args[i].rfind("--", 0) == 0 ? 2 : 1);
    std::string value;
    bool hasValue = false;
    // The split is at the first "=", so "--folder=a=b" gives the folder "a=b". The value has to be
    // copied out before the name is shortened.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1), name.resize(eq), hasValue = true;
    }
    const bool needsValue = name == "window-id" || name == "folder" || name == "fps" ||
                            name == "threads" || name == "idle";
    if (needsValue && !hasValue) {
        if (i + 1 >= args.size()) {
            o.error = "option " + args[i] + " needs a value";
            return false;
        }
        value = args[++i], hasValue = true;
    }
    // The test is for the "=", not for text after it, so "--root=" is refused while "--folder="
    // passes with an empty value.
    if (!needsValue && hasValue) {
        o.error = "option --" + name + " takes no value";
        return false;
    }
    if (name == "root") {
        o.root = true;
    } else if (name == "configure") {
        o.configure = true;
    } else if (name == "help" || name == "h") {
        o.help = true;
    } else if (name == "version") {
        o.version = true;
    } else if (name == "window-id") {
        // The ID is stored as text without a check; parseWindowId is what turns such text into a
        // number.
        o.windowId = value;
    } else if (name == "folder") {
        o.folder = value;
    } else if (name == "fps") {
        if (!readCount(value, 0, 1000, o.framesPerSecond)) {
            o.error = "--fps needs a whole number from 0 to 1000, not \"" + value + "\"";
            return false;
        }
    } else if (name == "threads") {
        if (!readCount(value, 1, 64, o.drawingThreads)) {
            o.error = "--threads needs a whole number from 1 to 64, not \"" + value + "\"";
            return false;
        }
    } else if (name == "idle") {
        if (!readCount(value, 1, 9999, o.idleSeconds)) {
            o.error =
                "--idle needs a whole number of seconds from 1 to 9999, not \"" + value + "\"";
            return false;
        }
    } else if (name == "x11") {
        // Both display options write the same field, so the last one given wins.
        o.backend = platform::BackendRequest::x11;
    } else if (name == "wayland") {
        o.backend = platform::BackendRequest::wayland;
    } else {
        o.error = "unknown option " + args[i];
        return false;
    }
    return true;
}

} // namespace

CommandOptions readCommandLine(const std::vector<std::string>& args) {
    CommandOptions o;
    bool dashed = false;
    // One argument with a leading dash, wherever it stands, puts the whole line under the strict
    // rules: "/x" alone is ignored, but "/x --root" is an error.
    for (const std::string& a : args)
        dashed = dashed || a.rfind("-", 0) == 0;

    if (!dashed) {
        std::string joined;
        for (const std::string& a : args)
            joined += (joined.empty() ? "" : " ") + a;
        o.configure = wantsConfiguration(joined);
        // The result is dropped on purpose of the loose rule: arguments that are not a /p form
        // pass silently, and a later /p replaces an earlier one.
        for (size_t i = 0; i < args.size(); ++i)
            readPreview(args, i, o.windowId);
        return o;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string word = upper(args[i]);
        // A lone "-" is no option; it falls through to the unexpected argument error.
        if (args[i].rfind("-", 0) == 0 && args[i].size() > 1) {
            // Reading stops at the first error, and the options before it stay set in the record,
            // so the caller has to look at the error first.
            if (!readDashOption(args, i, o)) return o;
        } else if (word == "/S") {
        } else if (word == "/C" || word.rfind("/C:", 0) == 0) {
            // Whatever follows "/c:" is ignored.
            o.configure = true;
        } else if (!readPreview(args, i, o.windowId)) {
            o.error = "unexpected argument \"" + args[i] + "\"";
            return o;
        }
    }
    return o;
}

bool parseWindowId(const std::string& text, unsigned long& id) {
    // A bare "0x" is too short to count as hexadecimal, so its "x" fails the decimal digit test.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 20) return false;
    for (char c : digits) {
        const bool ok =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!ok) return false;
    }
    // strtoull reports overflow through errno but never clears it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // An ID must fit in 32 bits: "0xFFFFFFFF" is the largest accepted. ID is left untouched on
    // every failure.
    if (errno == ERANGE || value == 0 || value > 0xFFFFFFFFull) return false;
    id = (unsigned long)value;
    return true;
}

// The defaults and ranges are plain text here, so a change to an option or its default must be
// repeated by hand.
std::string usageText() {
    return "usage: qzsaver [OPTION]...\n"
           "Plays QZL scenes as a screen saver.\n"
           "\n"
           "  /s              play full screen in a window of its own (the default)\n"
           "  /c              open the configuration dialog\n"
           "  /p ID           play in the window ID (a preview)\n"
           "  --root          play in the host's window (XSCREENSAVER_WINDOW), else on the\n"
           "                  root window\n"
           "  --window-id ID  play in the window ID (hexadecimal 0x... or decimal)\n"
           "  --configure     open the configuration dialog\n"
           "  --folder DIR    show the scenes of DIR instead of the configured folder\n"
           "  --fps N         show at most N frames a second (default 30; 0: no limit)\n"
           "  --threads N     draw each frame with N threads (default: the cores the\n"
           "                  process may use, at most 8; 1 draws on one)\n"
           "  --idle N        wait until the seat has been idle N seconds, play until the\n"
           "                  pointer moves, then wait again (Wayland)\n"
           "  --x11           use the X display (DISPLAY), even in a Wayland session\n"
           "  --wayland       use the Wayland display (WAYLAND_DISPLAY)\n"
           "  --help          show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "Options may be written with one dash or two. Without a dash option, /C anywhere\n"
           "in the command line opens the configuration dialog.\n"
           "Environment: WAYLAND_DISPLAY (the Wayland display, chosen when it is set and no\n"
           "X host asked for the saver), DISPLAY (the X display), XSCREENSAVER_WINDOW (the\n"
           "host's window), QZSAVER_BACKEND=x11|wayland|headless (the display to use),\n"
           "QZSAVER_DISPLAY=headless (no display), QZSAVER_WINDIR (settings folder).\n";
}
