// The standalone saver on every monitor: the RandR monitors beside the saver window's each get
// a borderless full-screen window that shows the saver's frame fitted to its size.
#include "x11/desktop.h"

#include "raster/gdi.h"
#include "x11/x11_present.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <memory>
#include <vector>

namespace platform::desktopBackend {

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    bool overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    bool holds(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// One further output's window. Each frame reaches it in one image transfer; an expose sends
// the last frame again.
class OutputWindow : public Fl_Window {
  public:
    explicit OutputWindow(const Rect& r) : Fl_Window(r.x, r.y, r.width, r.height), area(r) {}
    ~OutputWindow() override { internal::x11PresentClose(present); }
    const Rect area;
    internal::X11Present present;
    bool shownFrame = false;

    void draw() override {
        if (shownFrame) return internal::x11PresentRepeat(present);
        fl_color(FL_BLACK); // until the first frame arrives
        fl_rectf(0, 0, w(), h());
    }
    int handle(int event) override {
        return internal::handleSaverInput(event) ? 1 : Fl_Window::handle(event);
    }
};

// Written by the calls below and by the event watch.
struct Outputs {
    Fl_Window* saver = nullptr; // the saver window they stand beside, while it is open
    std::vector<std::unique_ptr<OutputWindow>> windows;
    bool stale = true;    // the monitors must be looked at again
    int randrEvents = -1; // RandR's first event number; -1 before the first look, 0 without
    std::chrono::steady_clock::time_point looked; // when the monitors were last looked at
};

// Monitors set by a client (xrandr --setmonitor) send no event: they are looked at again
// this often as well. Each look is a round trip, so not every frame.
constexpr auto lookInterval = std::chrono::seconds(2);

Outputs outputs;

// A change of the screen's configuration (outputs plugged in or out, modes, CRTCs).
int watchMonitors(void* event, void*) {
    XEvent& x = *static_cast<XEvent*>(event);
    const int first = outputs.randrEvents;
    if (first > 0 && x.type >= first && x.type < first + RRNumberEvents) {
        XRRUpdateConfiguration(&x);
        outputs.stale = true;
    }
    return 0; // FLTK sees it too
}

// RandR 1.5 (monitors) where the server offers it; watches for changes from the first call.
bool haveMonitors() {
    if (outputs.randrEvents >= 0) return outputs.randrEvents > 0;
    int events = 0, errors = 0, major = 0, minor = 0;
    const bool offered = XRRQueryExtension(fl_display, &events, &errors) &&
                         XRRQueryVersion(fl_display, &major, &minor) &&
                         (major > 1 || (major == 1 && minor >= 5));
    outputs.randrEvents = offered ? events : 0;
    if (!offered) return false;
    XRRSelectInput(fl_display, RootWindow(fl_display, fl_screen),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    Fl::add_system_handler(watchMonitors, nullptr);
    return true;
}

// The active monitors, the primary one first.
std::vector<Rect> monitors() {
    std::vector<Rect> found;
    if (!haveMonitors()) return found;
    int count = 0;
    XRRMonitorInfo* info =
        XRRGetMonitors(fl_display, RootWindow(fl_display, fl_screen), True, &count);
    for (int i = 0; i < count; ++i) {
        const Rect r{info[i].x, info[i].y, info[i].width, info[i].height};
        if (r.width <= 0 || r.height <= 0) continue;
        found.insert(info[i].primary ? found.begin() : found.end(), r);
    }
    if (info) XRRFreeMonitors(info);
    return found;
}

// The saver window's place on the screen (root coordinates).
Rect saverArea(Fl_Window* saver) {
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(fl_display, fl_xid(saver), RootWindow(fl_display, fl_screen), 0, 0, &x,
                          &y, &child);
    return {x, y, saver->w(), saver->h()};
}

// The monitors to cover: every one beside the saver window's (the one that holds its centre,
// else the primary one), none overlapping that or another one taken.
std::vector<Rect> wantedAreas() {
    const std::vector<Rect> all = monitors();
    if (all.size() < 2) return {};
    const Rect saver = saverArea(outputs.saver);
    Rect own = all.front();
    for (const Rect& m : all)
        if (m.holds(saver.x + saver.width / 2, saver.y + saver.height / 2)) own = m;
    std::vector<Rect> taken = {own};
    std::vector<Rect> wanted;
    for (const Rect& m : all) {
        bool free = true;
        for (const Rect& t : taken)
            free = free && !m.overlaps(t);
        if (free) taken.push_back(m), wanted.push_back(m);
    }
    return wanted;
}

// Shows a window that fills monitor AREA, above the others. No window manager handles it (an
// override-redirect window, as menus are): its place is exactly the monitor, panels covered,
// and no manager's placement or full-screen rules (which may know other monitors than RandR's)
// move it.
std::unique_ptr<OutputWindow> openWindow(const Rect& area) {
    auto window = std::make_unique<OutputWindow>(area);
    window->end();
    window->border(0);
    window->set_override();
    window->callback(internal::requestClose);
    window->xclass("qzsaver");
    window->copy_label(outputs.saver->label() ? outputs.saver->label() : "");
    window->show();
    window->wait_for_expose();
    const Window xid = fl_xid(window.get());
    XRaiseWindow(fl_display, xid);
    XWindowAttributes a{};
    XGetWindowAttributes(fl_display, xid, &a);
    internal::x11PresentOpen(window->present, fl_display, xid, a.visual, a.depth, a.colormap);
    return window;
}

void closeWindows() {
    for (auto& window : outputs.windows)
        window->hide();
    outputs.windows.clear();
    Fl::flush();
}

// Opens and closes windows until there is one for each monitor to cover.
void followMonitors() {
    outputs.stale = false;
    outputs.looked = std::chrono::steady_clock::now();
    const std::vector<Rect> wanted = wantedAreas();
    bool same = wanted.size() == outputs.windows.size();
    for (size_t i = 0; same && i < wanted.size(); ++i)
        same = outputs.windows[i]->area == wanted[i] && outputs.windows[i]->shown();
    if (same) {
        // Above whatever the window manager raised meanwhile (a panel, a notification).
        for (const auto& window : outputs.windows)
            XRaiseWindow(fl_display, fl_xid(window.get()));
        return;
    }
    closeWindows();
    for (const Rect& area : wanted)
        outputs.windows.push_back(openWindow(area));
}

} // namespace

void followSaverWindow(Fl_Window* saver) {
    closeWindows();
    outputs.saver = saver;
    outputs.stale = true;
}

void hideExtraOutputs() {
    for (auto& window : outputs.windows)
        window->hide();
    outputs.stale = true;
}

bool isExtraOutputWindow(unsigned long xid) {
    for (const auto& window : outputs.windows)
        if (window->shown() && fl_xid(window.get()) == xid) return true;
    return false;
}

int extraOutputCount() {
    if (!outputs.saver) return 0;
    if (outputs.stale || std::chrono::steady_clock::now() - outputs.looked >= lookInterval)
        followMonitors();
    return int(outputs.windows.size());
}

void extraOutputSize(int index, int& width, int& height) {
    width = height = 0;
    if (index < 0 || index >= int(outputs.windows.size())) return;
    width = outputs.windows[size_t(index)]->w();
    height = outputs.windows[size_t(index)]->h();
}

void presentExtraOutput(int index, Surface& surface) {
    if (index < 0 || index >= int(outputs.windows.size())) return;
    OutputWindow& window = *outputs.windows[size_t(index)];
    window.shownFrame = true;
    internal::x11PresentFrame(window.present, surface);
    internal::x11PresentBorders(window.present, window.w(), window.h());
}

} // namespace platform::desktopBackend
