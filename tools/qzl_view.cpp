// qzl view: a scene played in a window as the saver draws it, frame for frame, with an
// author's controls, the check findings in the status bar, and with --watch a reload
// whenever the file changes on disk.
#include "tools/qzl.h"

#include "platform/platform.h"
#include "platform/size_text.h"
#include "raster/gdi.h"
#include "records/camera.h"
#include "records/display.h"
#include "records/keyframes.h"
#include "records/model.h"
#include "records/settings.h"
#include "saver/author_view.h"
#include "saver/motion.h"
#include "saver/scene_check.h"
#include "scene/loader.h"
#include "scene/reader.h"
#include "settings/settings.h"
#include "x11/desktop_viewer.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string file;
    std::string settingsFile;
    int width = 640, height = 480;
    bool watch = false;
};

int usage() {
    std::fprintf(stderr, "usage: qzl view FILE [--watch] [--size WxH] [--settings FILE]\n"
                         "  drag: turn   wheel: nearer/farther   left/right: a frame back/on   "
                         "up/down: 10 frames   space: pause\n"
                         "  s: solid/wireframe   h: shading   l: labels   c: 256 colours   "
                         "v or Home: the saver's view   q or Esc: quit\n");
    return 2;
}

bool parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--watch")) {
            o.watch = true;
        } else if (!std::strcmp(arg, "--size") && i + 1 < argc) {
            if (!parseSize(argv[++i], 4096, o.width, o.height)) return false;
        } else if (!std::strcmp(arg, "--settings") && i + 1 < argc) {
            o.settingsFile = argv[++i];
        } else if (arg[0] == '-' || !o.file.empty()) {
            return false;
        } else {
            o.file = arg;
        }
    }
    return !o.file.empty();
}

// Everything a load replaces, kept so that a file that fails leaves the last good scene.
struct KeptScene {
    Scene scene;
    Keyframes keyframes;
    Settings settings;
    Display display;
    ReaderState reader;
    void keep() {
        scene = ::scene, keyframes = ::keyframes, settings = ::settings;
        display = ::display, reader = ::reader;
    }
    void restore() const {
        ::scene = scene, ::keyframes = keyframes, ::settings = settings;
        ::display = display, ::reader = reader;
    }
};

// The viewer's state: the animation, the frame shown, the author's choices.
struct Viewer {
    Options options;
    FrameStepper stepper;
    int frame = 0; // the frame drawn last; 0 before the first
    bool paused = false;
    AuthorView author;
    bool palette = false;
    Surface surface;
    std::string findings; // the second status line
    std::string lastPrinted;
};

void loadViewSettings(const Options& o) {
    if (o.settingsFile.empty())
        loadSettings();
    else
        loadSettingsFrom(o.settingsFile);
}

// The status bar's line of findings after a check of the file.
std::string findingsLine(const SceneCheck& check) {
    if (check.findings.empty()) return "no findings";
    const Finding& first = check.findings.front();
    std::string line = std::to_string(check.findings.size()) +
                       (check.findings.size() == 1 ? " finding: " : " findings, the first: ");
    if (first.line > 0) line += "line " + std::to_string(first.line) + ": ";
    return line + first.message;
}

// Loads the file as the saver would (settings first), keeping the viewer's drawing choices.
SceneCheck loadFile(Viewer& v) {
    const uint32_t flags = settings.settingsFlags;
    const bool first = v.frame == 0;
    loadViewSettings(v.options);
    if (!first) settings.settingsFlags = flags;
    setFitSize(v.options.width, v.options.height);
    SceneCheck check = checkScene(v.options.file);
    for (const Finding& finding : check.findings)
        std::fputs(findingText(finding).c_str(), stderr);
    return check;
}

// Back to the start of the animation: display preparation, then frame 0.
void restart(Viewer& v) {
    prepareView();
    beginFrames(v.stepper, v.options.width, v.options.height);
    v.frame = 0;
}

// The next frame of the animation, drawn (with the author's view when SEEN).
void advance(Viewer& v, bool seen) {
    if (v.frame > 0) afterFrame(v.stepper);
    std::string caption;
    beforeFrame(v.stepper, caption);
    ++v.frame;
    DeviceContext dc;
    dc.target = &v.surface;
    renderWithAuthorView(dc, seen ? v.author : AuthorView{});
}

// Frame N (at least 1), reached as the saver reaches it: the frames before are drawn unseen.
void seek(Viewer& v, int n) {
    n = std::max(n, 1);
    if (n <= v.frame) restart(v);
    while (v.frame < n)
        advance(v, v.frame + 1 == n);
}

std::string statusLine(const Viewer& v) {
    const AuthorView shown = v.author.active ? v.author : authorViewOfFrame();
    char text[256];
    std::snprintf(
        text, sizeof text,
        "frame %d%s | alpha %.1f beta %.1f gamma %.1f distance %.1f%s | %s%s%s%s", v.frame,
        v.paused ? " paused" : "", shown.alpha, shown.beta, shown.gamma, shown.distance,
        v.author.active ? " (yours)" : "", display.solidMode ? "solid" : "wireframe",
        settings.settingsFlags & flagShading ? ", shading" : "",
        settings.settingsFlags & flagLabels ? ", labels" : "", v.palette ? ", 256 colours" : "");
    return text;
}

// The state in a form scripts can act on: the frame, the author's view exactly, the flags.
void printState(Viewer& v) {
    char text[256];
    std::snprintf(text, sizeof text, "frame=%d view=%s flags=0x%x colours=%s\n", v.frame,
                  v.author.active ? authorViewText(v.author).c_str() : "saver",
                  unsigned(settings.settingsFlags), v.palette ? "256" : "all");
    if (text == v.lastPrinted) return;
    v.lastPrinted = text;
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void show(Viewer& v) {
    showViewerFrame(v.surface, statusLine(v), v.findings);
    printState(v);
}

// Redraws the frame shown after a change of the drawing choices.
void redraw(Viewer& v) {
    seek(v, v.frame);
    show(v);
}

void takeAuthorView(Viewer& v) {
    if (!v.author.active) v.author = authorViewOfFrame();
}

void toggleFlag(Viewer& v, uint32_t flag) {
    settings.settingsFlags ^= flag;
    if (flag == flagLabels && (settings.settingsFlags & flagLabels))
        settings.settingsFlags |= flagPoints; // labels are drawn in the points pass
    if (flag == flagSolid)
        display.solidMode = (settings.settingsFlags & flagSolid) != 0 && scene.planeCount != 0;
    redraw(v);
}

// One key. False when it ends the viewer.
bool takeKey(Viewer& v, int key) {
    switch (key) {
    case viewerKeyRight:
        v.paused = true;
        seek(v, v.frame + 1);
        break;
    case viewerKeyLeft:
        v.paused = true;
        seek(v, v.frame - 1);
        break;
    case viewerKeyUp:
        v.paused = true;
        seek(v, v.frame + 10);
        break;
    case viewerKeyDown:
        v.paused = true;
        seek(v, v.frame - 10);
        break;
    case ' ':
        v.paused = !v.paused;
        break;
    case 's':
        toggleFlag(v, flagSolid);
        return true;
    case 'h':
        toggleFlag(v, flagShading);
        return true;
    case 'l':
        toggleFlag(v, flagLabels);
        return true;
    case 'c':
        v.palette = !v.palette;
        platform::setReportedColours(v.palette ? 256 : 0);
        redraw(v);
        return true;
    case 'v':
    case viewerKeyHome:
        v.author = AuthorView{};
        redraw(v);
        return true;
    case 'q':
    case viewerKeyEscape:
        return false;
    default:
        return true;
    }
    show(v);
    return true;
}

// Drag turns (half a degree a pixel: across about gamma, up and down about alpha), the wheel
// moves nearer or farther by a tenth a step.
void takePointer(Viewer& v, const ViewerInput& input) {
    if (input.dragX == 0 && input.dragY == 0 && input.wheel == 0) return;
    takeAuthorView(v);
    v.author.gamma += 0.5 * input.dragX;
    v.author.alpha += 0.5 * input.dragY;
    v.author.distance *= std::pow(1.1, input.wheel);
    redraw(v);
}

// ---- Watching the file -------------------------------------------------------------------

// An inotify watch on the file's folder (editors often write a new file and rename it).
struct FileWatch {
    int fd = -1;
    std::string name;
    ~FileWatch() {
        if (fd >= 0) close(fd);
    }
};

bool startWatch(FileWatch& watch, const std::string& path) {
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0) return false;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    watch.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return inotify_add_watch(watch.fd, folder.c_str(),
                             IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY) >= 0;
}

// True when an event since the last call concerns the file.
bool fileChanged(FileWatch& watch) {
    if (watch.fd < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(watch.fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && watch.name == event->name) changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return changed;
}

// The file changed: loads it again, keeping the frame and the author's view; a file that
// fails leaves the last good scene with the reason.
void reload(Viewer& v) {
    KeptScene kept;
    kept.keep();
    const SceneCheck check = loadFile(v);
    if (check.unusable) {
        kept.restore();
        const std::string why = check.findings.empty() ? "" : check.findings.back().message;
        v.findings = "reload failed, showing the last good scene: " + why;
    } else {
        v.findings = "reloaded: " + findingsLine(check);
    }
    std::printf("%s\n", v.findings.c_str());
    std::fflush(stdout);
    const int frame = v.frame;
    restart(v);
    seek(v, frame);
    show(v);
}

} // namespace

int runViewer(int argc, char** argv) {
    Viewer v;
    if (!parseArguments(argc, argv, v.options)) return usage();
    const Options& o = v.options;
    if (!o.settingsFile.empty() && !platform::fileExists(o.settingsFile)) {
        std::fprintf(stderr, "qzl view: %s: no such settings file\n", o.settingsFile.c_str());
        return 2;
    }
    std::string error;
    if (!openViewerWindow(o.width, o.height, "qzl view: " + o.file, error)) {
        std::fprintf(stderr, "qzl view: %s\n", error.c_str());
        return 2;
    }
    FileWatch watch;
    if (o.watch && !startWatch(watch, o.file))
        std::fprintf(stderr, "qzl view: cannot watch %s; --watch is off\n", o.file.c_str());
    v.findings = findingsLine(loadFile(v));
    createSurface(v.surface, o.width, o.height);
    restart(v);
    seek(v, 1);
    show(v);
    using clock = std::chrono::steady_clock;
    auto nextFrame = clock::now();
    for (;;) {
        const double wait = std::chrono::duration<double>(nextFrame - clock::now()).count();
        const ViewerInput input = pollViewer(v.paused ? 0.05 : std::max(wait, 0.0));
        if (input.closed) break;
        bool running = true;
        for (int key : input.keys)
            running = running && takeKey(v, key);
        if (!running) break;
        takePointer(v, input);
        if (fileChanged(watch)) reload(v);
        if (!v.paused && clock::now() >= nextFrame) {
            // Frames at the pace of 50 a second: the saver's frames, one after the other.
            nextFrame = clock::now() + std::chrono::milliseconds(20);
            seek(v, v.frame + 1);
            show(v);
        }
    }
    closeViewerWindow();
    return 0;
}
