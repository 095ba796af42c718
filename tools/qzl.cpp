// qzl: the scene tool. One subcommand per file (qzl_NAME.cpp).
#include "tools/qzl.h"

#include "platform/platform.h"
#include "platform/progress.h"
#include "version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Dispatches the command line through a table of subcommands. Both the lookup in main and the
// usage text walk that table, so one new row makes a subcommand callable and listed. What its
// function returns becomes the exit status.
struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

const Subcommand subcommands[] = {
    {"dump", qzlDump,
     "dump [--size WxH] [--settings FILE] FILE...   scenes as JSON, one line each"},
    {"render", qzlRender,
     "render FILE [-o out.png] [--size WxH] [--frame N | --frames A-B] [--settings FILE] "
     "[--colours 256] [--threads N]   frames as PNG"},
    {"check", qzlCheck,
     "check [--json] [--size WxH] [--settings FILE] FILE...   what the loader makes of each "
     "line; exit 0 clean, 1 findings, 2 unusable"},
    {"view", qzlView,
     "view FILE [--watch] [--size WxH] [--settings FILE]   play a scene in a window with an "
     "author's controls"},
    {"gdi", qzlGdi, "gdi CASE.txt -o out.ppm   run a drawing script through the rasterizer"},
};

void usage(FILE* out) {
    std::fprintf(out, "usage: qzl SUBCOMMAND [ARGS]\n\nsubcommands:\n");
    for (const auto& s : subcommands)
        std::fprintf(out, "  qzl %s\n", s.usage);
}

} // namespace

// The noun serves both forms: "settings file" gives "no such settings file" for a missing path,
// otherwise the kind followed by ", not a settings file".
std::string notAFileText(const std::string& path, const std::string& noun) {
    const std::string kind = platform::fileKind(path);
    return kind == "missing" ? "no such " + noun : kind + ", not a " + noun;
}

int main(int argc, char** argv) {
    // The tool never opens a window, even on a desktop, and keeps its output to the point.
    setenv("QZSAVER_DISPLAY", "headless", 1);
    progressEcho = false;
    // The count is tested first, so argv[1] is read only when present. Requested help goes to
    // stdout with status 0, a bare "qzl" to stderr with 2.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-version")) {
        std::printf("qzl %s\n", programVersion);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-version")) {
        std::printf("qzl %s\n", programVersion);
        return 0;
    }
    // Shifted by one, the subcommand finds its own name in argv[0] and its arguments from argv[1]:
    // "qzl dump a.qzl" arrives as argc 2 with a.qzl at index 1.
    for (const auto& s : subcommands)
        if (!std::strcmp(argv[1], s.name)) return s.run(argc - 1, argv + 1);
    std::fprintf(stderr, "qzl: unknown subcommand '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
