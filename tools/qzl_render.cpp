// qzl render: a frame (or frames) of the saver's animation of one scene file, as PNG.
#include "tools/qzl.h"

#include "geometry/builtin.h"
#include "platform/platform.h"
#include "platform/size_text.h"
#include "raster/gdi.h"
#include "records/display.h"
#include "records/settings.h"
#include "render/pool.h"
#include "render/renderer.h"
#include "saver/author_view.h"
#include "saver/motion.h"
#include "saver/saver_mode.h"
#include "scene/loader.h"
#include "settings/settings.h"
#include "tools/file_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string file;
    std::string output = "out.png";
    int width = 640, height = 480;
    int first = 1, last = 1;
    bool range = false;
    std::string settingsFile;
    bool palette = false;
    int threads = 0;      // 0: the default count
    AuthorView author;    // --view: angles and distance in place of the animation's
    long long flags = -1; // --flags: settingsFlags in place of the settings file's
};

int usage() {
    std::fprintf(stderr, "usage: qzl render FILE [-o out.png] [--size WxH] [--frame N | --frames "
                         "A-B] [--settings FILE] [--colours 256] [--threads N] [--view ALPHA,BETA,"
                         "GAMMA,DISTANCE] [--flags N]\n");
    return 2;
}

// A frame size within the saver's 16-bit sizes and at most 2^28 pixels (1 GiB of surface).
bool parseFrameSize(const char* text, int& width, int& height) {
    int w, h;
    if (!parseSize(text, 32767, w, h) || (long long)w * h > (1LL << 28)) return false;
    width = w, height = h;
    return true;
}

bool parseFrames(const char* text, Options& o, bool range) {
    char end;
    if (range)
        return std::sscanf(text, "%d-%d%c", &o.first, &o.last, &end) == 2 && o.first >= 1 &&
               o.last >= o.first;
    return std::sscanf(text, "%d%c", &o.first, &end) == 1 && o.first >= 1 && (o.last = o.first);
}

bool parseArguments(int argc, char** argv, Options& o) {
    bool frameGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(arg, "-o") && hasValue) {
            o.output = argv[++i];
        } else if (!std::strcmp(arg, "--size") && hasValue) {
            if (!parseFrameSize(argv[++i], o.width, o.height)) return false;
        } else if ((!std::strcmp(arg, "--frame") || !std::strcmp(arg, "--frames")) && hasValue) {
            o.range = arg[7] == 's';
            if (frameGiven || !parseFrames(argv[++i], o, o.range)) return false;
            frameGiven = true;
        } else if (!std::strcmp(arg, "--settings") && hasValue) {
            o.settingsFile = argv[++i];
        } else if (!std::strcmp(arg, "--colours") && hasValue) {
            if (std::strcmp(argv[++i], "256")) return false;
            o.palette = true;
        } else if (!std::strcmp(arg, "--threads") && hasValue) {
            char end;
            if (std::sscanf(argv[++i], "%d%c", &o.threads, &end) != 1 || o.threads < 1 ||
                o.threads > 64)
                return false;
        } else if (!std::strcmp(arg, "--view") && hasValue) {
            if (!parseAuthorView(argv[++i], o.author)) return false;
        } else if (!std::strcmp(arg, "--flags") && hasValue) {
            char* end = nullptr;
            o.flags = std::strtoll(argv[++i], &end, 0);
            if (!end || *end || o.flags < 0 || o.flags > 0xFFFFFFFFLL) return false;
        } else if (arg[0] == '-' || !o.file.empty()) {
            return false;
        } else {
            o.file = arg;
        }
    }
    return !o.file.empty();
}

// The name of frame N of a range: "out.png" gives "out-0001.png".
std::string framePath(const std::string& output, int frame) {
    char number[16];
    std::snprintf(number, sizeof number, "-%04d", frame);
    const size_t slash = output.rfind('/'), dot = output.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
        (slash != std::string::npos && dot == slash + 1))
        return output + number + ".png";
    return output.substr(0, dot) + number + output.substr(dot);
}

// What scene preparation does for a playlist entry, with W x H as the surface size. False
// when the settings file is missing; MISSING tells whether the scene file is (its frames
// show the built-in object then).
bool prepare(const Options& o, bool& missing) {
    setFitSize(o.width, o.height);
    if (!settingsFileReadable("qzl render", o.settingsFile)) return false;
    if (o.settingsFile.empty())
        loadSettings();
    else
        loadSettingsFrom(o.settingsFile);
    if (o.flags >= 0) settings.settingsFlags = uint32_t(o.flags);
    missing = !platform::fileExists(o.file);
    if (missing) {
        std::fprintf(stderr, "qzl render: %s: %s; drawing the built-in object\n", o.file.c_str(),
                     notAFileText(o.file).c_str());
        buildDefaultObject();
        return true;
    }
    // Judged as the saver judges it: a file without a line end gives all its text.
    const std::string firstLine = firstLineOf(o.file);
    if (acceptedAsScene(o.file, firstLine)) {
        loadScene(o.file);
    } else {
        std::fprintf(stderr, "qzl render: %s: not a scene file; drawing the built-in object\n",
                     o.file.c_str());
        buildDefaultObject();
    }
    return true;
}

// Draws frame N (counted from 1) and writes it when it lies in the wanted frames.
bool present(const Options& o, DeviceContext& dc, int frame) {
    // The author's view stands in the frames written; the ones before are drawn as the saver
    // draws them.
    renderWithAuthorView(dc, frame >= o.first ? o.author : AuthorView{});
    if (frame < o.first) return true;
    const std::string path = o.range ? framePath(o.output, frame) : o.output;
    if (platform::writePng(path, *dc.target)) return true;
    std::fprintf(stderr, "qzl render: %s: cannot be written\n", path.c_str());
    return false;
}

// Runs the saver's animation up to the last wanted frame: the movie when the scene has two
// or more option lines, else the tumble. Frame 1 is the first one the saver presents.
bool animate(const Options& o, DeviceContext& dc) {
    FrameStepper stepper;
    beginFrames(stepper, o.width, o.height);
    std::string caption;
    for (int frame = 1; frame <= o.last; ++frame) {
        beforeFrame(stepper, caption);
        if (!present(o, dc, frame)) return false;
        if (frame < o.last) afterFrame(stepper);
    }
    return true;
}

} // namespace

int qzlRender(int argc, char** argv) {
    Options o;
    if (!parseArguments(argc, argv, o)) return usage();
    if (o.palette) platform::setReportedColours(256);
    renderThreads = o.threads;
    bool missing = false;
    if (!prepare(o, missing)) return 1;
    prepareView();
    Surface surface;
    createSurface(surface, o.width, o.height);
    DeviceContext dc;
    dc.target = &surface;
    // The frames of a missing file are written all the same; the command still fails.
    return animate(o, dc) && !missing ? 0 : 1;
}
