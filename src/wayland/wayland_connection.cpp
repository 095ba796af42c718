// The connection to the compositor: its globals, its outputs as they come and go, and the
// event loop's one wait.
#include "wayland/wayland.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::waylandBackend {

// One instance serves the whole backend. Its display pointer doubles as the connected mark: while
// it is null, connect() still has its work to do.
Connection wl;

namespace {

// Callers rely on this not returning: the code after a call goes on as if the checked condition
// held.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "qzsaver: %s\n", message.c_str());
    std::exit(1);
}

// ---- Outputs --------------------------------------------------------------------------------

void onGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t transform) {
    static_cast<Output*>(data)->transform = transform;
}

void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // An output may list several modes; only the one flagged current gives the size, so the order
    // in which they arrive does not matter.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* o = static_cast<Output*>(data);
    o->modeWidth = width, o->modeHeight = height;
}

// An output announced while a saver window is up gets its surface once it has described
// itself.
void onDone(void* data, wl_output*) {
    // The done event closes a batch of changes, so mode, transform and scale are already stored
    // when the surface is opened. It comes again after later changes, hence the test for an
    // existing surface.
    auto* o = static_cast<Output*>(data);
    if (wl.surfacesWanted && !o->surface) openSurface(*o);
}

void onScale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(1, factor);
}

// Events of wl_output version 4. addOutput binds version 3 at most, so these two only fill their
// places in the listener table.
void onName(void*, wl_output*, const char*) {}
void onDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {onGeometry, onMode, onDone,
                                           onScale,    onName, onDescription};

void addOutput(uint32_t name, uint32_t version) {
    auto o = std::make_unique<Output>();
    o->globalName = name;
    o->output = static_cast<wl_output*>(
        wl_registry_bind(wl.registry, name, &wl_output_interface, std::min(version, 3u)));
    // The listener keeps the Output's plain address. Moving the unique_ptr into the list, or later
    // into wl.retired, leaves the object where it is, so the address stays good.
    wl_output_add_listener(o->output, &outputListener, o.get());
    wl.outputs.push_back(std::move(o));
}

void removeOutput(uint32_t name) {
    const auto at = std::find_if(wl.outputs.begin(), wl.outputs.end(),
                                 [name](const auto& o) { return o->globalName == name; });
    // onGlobalRemove passes on the name of whatever global went away, so a name that matches no
    // output is normal.
    if (at == wl.outputs.end()) return;
    closeSurface(**at);
    if (wl_output_get_version((*at)->output) >= 3)
        wl_output_release((*at)->output);
    else
        wl_output_destroy((*at)->output);
    (*at)->output = nullptr;
    // A frame being shown on it may be waiting for a buffer further up the stack.
    wl.retired.push_back(std::move(*at));
    // The entry is null after the move and must go, since the loops over wl.outputs dereference
    // every element. Erasing keeps the order: when the first of A, B, C goes, B becomes the first.
    wl.outputs.erase(at);
}

// ---- Globals --------------------------------------------------------------------------------

void onPing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wmBaseListener = {onPing};

// Binds at the lower of the two versions, as asking for more than is offered is a protocol error:
// offered 7 and wanted 5 gives 5, offered 3 gives 3.
template <class T>
T* bind(uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(
        wl_registry_bind(wl.registry, name, &interface, std::min(offered, wanted)));
}

void onGlobal(void*, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
    const std::string is = interface;
    if (is == wl_compositor_interface.name) {
        // Kept because show() may use wl_surface_damage_buffer only from version 4 on.
        wl.compositorVersion = std::min(version, 4u);
        wl.compositor = bind<wl_compositor>(name, wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name) {
        wl.shm = bind<wl_shm>(name, wl_shm_interface, version, 1);
    } else if (is == xdg_wm_base_interface.name) {
        wl.wmBase = bind<xdg_wm_base>(name, xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(wl.wmBase, &wmBaseListener, nullptr);
    } else if (is == zwlr_layer_shell_v1_interface.name) {
        wl.layerShell = bind<zwlr_layer_shell_v1>(name, zwlr_layer_shell_v1_interface, version, 4);
    } else if (is == wp_viewporter_interface.name) {
        wl.viewporter = bind<wp_viewporter>(name, wp_viewporter_interface, version, 1);
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        wl.fractionalScale = bind<wp_fractional_scale_manager_v1>(
            name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is == ext_idle_notifier_v1_interface.name) {
        wl.idleNotifier =
            bind<ext_idle_notifier_v1>(name, ext_idle_notifier_v1_interface, version, 1);
    } else if (is == org_kde_kwin_idle_interface.name) {
        wl.kdeIdle = bind<org_kde_kwin_idle>(name, org_kde_kwin_idle_interface, version, 1);
    } else if (is == wl_seat_interface.name && !wl.seat) {
        // Only the first seat announced is used. Its listener is added before control returns to
        // the event loop, so the first capabilities event is not missed.
        wl.seat = bind<wl_seat>(name, wl_seat_interface, version, 5);
        watchSeat(wl.seat);
    } else if (is == wl_output_interface.name) {
        addOutput(name, version);
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t name) {
    removeOutput(name);
}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

void checkConnection() {
    const int error = wl_display_get_error(wl.display);
    // Returns when the display has recorded no error, so a caller that cannot go on needs a fail()
    // of its own after it.
    if (error == 0) return;
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(wl.display, &interface, &id);
        fail("the Wayland compositor reported a protocol error " + std::to_string(code) + " on " +
             (interface ? interface->name : "an object"));
    }
    fail("the connection to the Wayland display was lost");
}

} // namespace

void connect() {
    if (wl.display) return;
    wl.display = wl_display_connect(nullptr);
    if (!wl.display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        fail(std::string("cannot connect to the Wayland display \"") + (name ? name : "") + "\"");
    }
    wl.registry = wl_display_get_registry(wl.display);
    wl_registry_add_listener(wl.registry, &registryListener, nullptr);
    roundtrip(); // the globals
    // The binds are sent while the first round trip handles the announcements, so the answers to
    // them are only certain to be in after a second one.
    roundtrip(); // what the outputs and the seat say of themselves
    if (!wl.compositor || !wl.shm) fail("the Wayland compositor offers no wl_compositor or wl_shm");
    if (!wl.layerShell && !wl.wmBase)
        fail("the Wayland compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base");
}

void dispatch(int timeoutMs) {
    wl_display* d = wl.display;
    // Reading may be prepared only when the queue is empty, so waiting events are handled first.
    // Once prepared, every path must either read or cancel.
    while (wl_display_prepare_read(d) != 0)
        if (wl_display_dispatch_pending(d) < 0) checkConnection();
    // A full socket waits for the compositor to read; EAGAIN is retried at the next call.
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(d);
        checkConnection();
        fail("the connection to the Wayland display was lost");
    }
    pollfd fd{wl_display_get_fd(d), POLLIN, 0};
    // Gives 0 on timeout and -1 when a signal interrupts it; both cancel the read below and return
    // normally, so a caller must check its own condition again.
    const int ready = poll(&fd, 1, timeoutMs);
    if (ready > 0 && (fd.revents & POLLIN)) {
        if (wl_display_read_events(d) < 0) checkConnection();
    } else {
        wl_display_cancel_read(d);
        // Reached only without POLLIN: data that arrived together with a hang-up is read first,
        // which lets a final protocol error be reported by checkConnection().
        if (ready > 0 && (fd.revents & (POLLERR | POLLHUP)))
            fail("the connection to the Wayland display was lost");
    }
    // Runs the listeners for what was just read. They may open surfaces or remove outputs, so the
    // output list can differ after any call.
    if (wl_display_dispatch_pending(d) < 0) checkConnection();
}

void releaseRetired() {
    // Destroys the Output objects themselves, so any reference still held up the stack would
    // dangle. Their surfaces were already closed in removeOutput().
    wl.retired.clear();
}

void roundtrip() {
    // Listeners run in here as well, so outputs may come and go just as in dispatch().
    if (wl_display_roundtrip(wl.display) < 0) checkConnection();
}

} // namespace platform::waylandBackend
