// The headless input script.
#include "platform/internal.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::internal {

namespace {

// A script of a long test is some thousand lines; this bounds what a wrong file (a device,
// a huge log) can cost.
constexpr size_t scriptLimit = size_t(16) << 20;

// The steps of "move DX DY" bounded to 2^20, beyond any screen: a larger step (up to any
// number of digits) moves the pointer to the same edge, and adding it to a position cannot
// overflow. Arguments that are not two whole numbers stay as they are, for the move to
// report.
std::string boundedMove(const std::string& args) {
    const long long beyond = 1LL << 20;
    long long steps[2];
    const char* text = args.c_str();
    for (long long& step : steps) {
        char* end = nullptr;
        step = std::clamp(std::strtoll(text, &end, 10), -beyond, beyond);
        if (end == text) return args;
        text = end;
    }
    return std::to_string(steps[0]) + " " + std::to_string(steps[1]);
}

std::vector<ScriptAction> parseScript(const std::string& text) {
    std::vector<ScriptAction> actions;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);

        ScriptAction action;
        char* after = nullptr;
        if (line.rfind("at ", 0) == 0) action.frame = std::strtol(line.c_str() + 3, &after, 10);
        if (!after || after == line.c_str() + 3 || *after != ' ') {
            std::fprintf(stderr, "script: line %d ignored: %s\n", lineNumber, line.c_str());
            continue;
        }
        std::string rest = after + 1;
        const size_t blank = rest.find(' ');
        action.action = rest.substr(0, blank);
        if (blank != std::string::npos) action.args = rest.substr(blank + 1);
        if (action.action == "move") action.args = boundedMove(action.args);
        actions.push_back(action);
    }
    return actions;
}

} // namespace

const std::vector<ScriptAction>& scriptActions() {
    static const std::vector<ScriptAction> actions = [] {
        const char* path = std::getenv("QZSAVER_SCRIPT");
        if (!path || !*path) return std::vector<ScriptAction>{};
        std::string text;
        switch (readSmallFile(path, scriptLimit, text)) {
        case FileStatus::done:
            return parseScript(text);
        case FileStatus::tooLarge:
            std::fprintf(stderr, "script: %s is larger than %zu MiB, too large for a script\n",
                         path, scriptLimit >> 20);
            break;
        case FileStatus::notAFile:
            std::fprintf(stderr, "script: %s is %s, not a file\n", path, fileKind(path).c_str());
            break;
        default:
            std::fprintf(stderr, "script: cannot read %s\n", path);
        }
        return std::vector<ScriptAction>{};
    }();
    return actions;
}

} // namespace platform::internal
