// qz_virtual_pointer DX DY [COUNT [click]]: moves the seat's pointer as a mouse would, COUNT
// steps (default 5) of DX, DY pixels 20 ms apart, through a virtual pointer of the compositor
// (zwlr_virtual_pointer_v1); with "click", then presses and releases the left button. Exits 1
// when the compositor offers none.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <linux/input-event-codes.h>
#include <unistd.h>

namespace {

// Connects to the Wayland compositor, finds its pointer manager and a seat, and sends relative
// motions and an optional click through a virtual pointer made from them. onGlobal() runs inside
// main's first round trip and leaves what it binds in the two globals, which main reads once that
// call returns. Later round trips make the compositor take in each step before the pause that
// follows it.
zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

// Called once for each global the compositor announces, in its own order; with several seats, the
// first one is kept.
void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
// Needed though empty: libwayland aborts when an event arrives for a listener entry that is null.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qz_virtual_pointer DX DY [COUNT [click]]\n");
        return 2;
    }
    const double dx = std::atof(argv[1]), dy = std::atof(argv[2]);
    const int count = argc > 3 ? std::atoi(argv[3]) : 5;
    const bool click = argc > 4 && std::strcmp(argv[4], "click") == 0;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "qz_virtual_pointer: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "qz_virtual_pointer: the compositor has no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    for (int i = 0; i < count; ++i) {
        // Stamps are in milliseconds and keep step with the sleep: COUNT 5 gives 0, 20, 40, 60 and
        // 80, and the press and release then carry 100.
        zwlr_virtual_pointer_v1_motion(pointer, uint32_t(i * 20), wl_fixed_from_double(dx),
                                       wl_fixed_from_double(dy));
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        usleep(20000);
    }
    for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        if (!click) break;
        zwlr_virtual_pointer_v1_button(pointer, uint32_t(count * 20), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        // After the press, this holds the button down for 50 ms before the release is sent.
        usleep(50000);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat) wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    // Sends the destroy requests still buffered and waits until they are handled before the
    // connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
