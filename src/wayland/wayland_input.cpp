// The seat's pointer and keyboard over our surfaces, as the saver's window messages. A client
// cannot move the pointer on Wayland, so the parked position is ours to keep: it stays where
// the saver parked it until the pointer really moves over one of our surfaces.
#include "wayland/wayland.h"

#include "platform/messages.h"

#include <linux/input-event-codes.h>
#include <unistd.h>

namespace platform::waylandBackend {

namespace {

using internal::MessageKind;

// Written by the listeners below and by parkPointer.
struct PointerState {
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* over = nullptr; // the surface the pointer is in, or null
    bool firstMotion = false;   // the next motion is the first since it entered
    wl_fixed_t lastX = 0, lastY = 0;
    int parkedX = 0, parkedY = 0;
    bool moved = false;
    int buttons = 0; // 1 left, 2 right, 4 middle
};

PointerState input;

void onEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
             wl_fixed_t y) {
    if (!isSaverSurface(surface)) return;
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0); // no cursor over the saver
    input.over = surface;
    input.firstMotion = true;
    input.lastX = x, input.lastY = y;
}

void onLeave(void*, wl_pointer*, uint32_t, wl_surface* surface) {
    if (surface == input.over) input.over = nullptr;
    input.buttons = 0;
}

// A compositor may send a motion to where the pointer already is as it enters a new surface:
// the first one after an enter does not count, nor one that goes nowhere.
void onMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (!input.over) return;
    const bool goesSomewhere = x != input.lastX || y != input.lastY;
    input.lastX = x, input.lastY = y;
    if (input.firstMotion) {
        input.firstMotion = false;
        return;
    }
    if (goesSomewhere) input.moved = true;
}

int buttonBit(uint32_t button) {
    switch (button) {
    case BTN_LEFT:
        return 1;
    case BTN_RIGHT:
        return 2;
    case BTN_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

void onButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    if (!input.over) return;
    // Side buttons and the like count as they do on X: not at all.
    const int bit = buttonBit(button);
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        input.buttons |= bit;
    else
        input.buttons &= ~bit;
    internal::postMessage(MessageKind::mouse, input.buttons);
}

void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void onFrame(void*, wl_pointer*) {}
void onAxisSource(void*, wl_pointer*, uint32_t) {}
void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void onAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener pointerListener = {
    onEnter, onLeave,      onMotion,   onButton,       onAxis,
    onFrame, onAxisSource, onAxisStop, onAxisDiscrete, onAxisValue120,
};

// ---- Keyboard -------------------------------------------------------------------------------

// The saver needs no key map: any key counts.
void onKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}

// Keys already down when the focus arrives were pressed for someone else.
void onKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void onKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

void onKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    internal::postMessage(state == WL_KEYBOARD_KEY_STATE_PRESSED ? MessageKind::keyDown
                                                                 : MessageKind::keyUp);
}

void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener = {onKeymap, onKeyboardEnter, onKeyboardLeave,
                                               onKey,    onModifiers,     onRepeatInfo};

// ---- Seat -----------------------------------------------------------------------------------

void onCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !input.pointer) {
        input.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(input.pointer, &pointerListener, nullptr);
    } else if (!pointer && input.pointer) {
        wl_pointer_destroy(input.pointer);
        input.pointer = nullptr, input.over = nullptr;
    }
    if (keyboard && !input.keyboard) {
        input.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(input.keyboard, &keyboardListener, nullptr);
    } else if (!keyboard && input.keyboard) {
        wl_keyboard_destroy(input.keyboard);
        input.keyboard = nullptr;
    }
}

void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {onCapabilities, onSeatName};

} // namespace

void watchSeat(wl_seat* seat) {
    wl_seat_add_listener(seat, &seatListener, nullptr);
}

void parkPointer(int x, int y) {
    input.parkedX = x, input.parkedY = y;
    input.moved = false;
}

void parkedPointer(int& x, int& y) {
    // A move is reported as a position one pixel beside the parked one.
    x = input.parkedX + (input.moved ? 1 : 0), y = input.parkedY;
}

void forgetSurface(wl_surface* surface) {
    if (input.over == surface) input.over = nullptr;
}

bool isSaverSurface(wl_surface* surface) {
    for (const auto& o : wl.outputs)
        if (o->surface && o->surface == surface) return true;
    return false;
}

} // namespace platform::waylandBackend
