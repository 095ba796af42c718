// The saver's surface on each output: an overlay-layer surface anchored to all four edges
// where the compositor has the layer shell (it covers panels and bars), else a toplevel made
// full screen on that output. Sizes are in device pixels: an integer buffer scale, or the
// fractional scale through a viewport where both are offered.
#include "wayland/wayland.h"

#include "platform/messages.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <cmath>

namespace platform::waylandBackend {

namespace {

// The first configure maps the surface with a black frame at once; later ones only take the
// new size, which the next frame has.
void configured(Output& o, int width, int height) {
    if (width > 0 && height > 0) o.logicalWidth = width, o.logicalHeight = height;
    const bool first = !o.configured;
    o.configured = true;
    if (first) presentBlack(o);
}

// The output's logical size from its mode, for a compositor that leaves the size to us.
void logicalFromMode(const Output& o, int& width, int& height) {
    const bool turned = o.transform % 2 == 1; // 90 or 270 degrees, flipped or not
    width = (turned ? o.modeHeight : o.modeWidth) / o.scale;
    height = (turned ? o.modeWidth : o.modeHeight) / o.scale;
}

// ---- Layer surfaces -------------------------------------------------------------------------

void onLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                      uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    configured(*static_cast<Output*>(data), int(width), int(height));
}

// The compositor took the surface away (its output is going): the output's removal follows.
void onLayerClosed(void* data, zwlr_layer_surface_v1*) {
    closeSurface(*static_cast<Output*>(data));
}

const zwlr_layer_surface_v1_listener layerListener = {onLayerConfigure, onLayerClosed};

void makeLayerSurface(Output& o) {
    o.layer = zwlr_layer_shell_v1_get_layer_surface(wl.layerShell, o.surface, o.output,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "qzsaver");
    zwlr_layer_surface_v1_add_listener(o.layer, &layerListener, &o);
    zwlr_layer_surface_v1_set_anchor(
        o.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                     ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(o.layer, 0, 0);         // the whole output
    zwlr_layer_surface_v1_set_exclusive_zone(o.layer, -1); // over panels, not beside them
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        o.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

// ---- Full-screen toplevels ------------------------------------------------------------------

void onXdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    auto& o = *static_cast<Output*>(data);
    int width = o.logicalWidth, height = o.logicalHeight;
    if (width <= 0 || height <= 0) logicalFromMode(o, width, height);
    configured(o, width, height);
}

const xdg_surface_listener xdgSurfaceListener = {onXdgConfigure};

// The size comes with the toplevel's configure and counts at the surface's configure after
// it; 0 x 0 leaves it to us (the output's size).
void onToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto& o = *static_cast<Output*>(data);
    if (width > 0 && height > 0)
        o.logicalWidth = width, o.logicalHeight = height;
    else
        logicalFromMode(o, o.logicalWidth, o.logicalHeight);
}

// The user closed it (as a window manager's close box does on X): the saver ends.
void onToplevelClose(void*, xdg_toplevel*) {
    internal::postMessage(internal::MessageKind::close);
}

void onToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener = {onToplevelConfigure, onToplevelClose,
                                                onToplevelBounds, onToplevelCapabilities};

void makeToplevel(Output& o) {
    o.xdgSurface = xdg_wm_base_get_xdg_surface(wl.wmBase, o.surface);
    xdg_surface_add_listener(o.xdgSurface, &xdgSurfaceListener, &o);
    o.toplevel = xdg_surface_get_toplevel(o.xdgSurface);
    xdg_toplevel_add_listener(o.toplevel, &toplevelListener, &o);
    xdg_toplevel_set_app_id(o.toplevel, "qzsaver");
    xdg_toplevel_set_title(o.toplevel, wl.caption.c_str());
    xdg_toplevel_set_fullscreen(o.toplevel, o.output);
}

// ---- Scale ----------------------------------------------------------------------------------

void onPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale120) {
    static_cast<Output*>(data)->preferredScale120 = int(scale120);
}

const wp_fractional_scale_v1_listener fractionalListener = {onPreferredScale};

// Fractional scales need both the scale and the viewport that maps the buffer back.
bool usesFractionalScale(const Output& o) {
    return o.fractional && o.viewport && o.preferredScale120 > 0;
}

} // namespace

void openSurface(Output& o) {
    if (o.surface) return;
    o.surface = wl_compositor_create_surface(wl.compositor);
    if (wl.viewporter) o.viewport = wp_viewporter_get_viewport(wl.viewporter, o.surface);
    if (wl.fractionalScale && o.viewport) {
        o.fractional =
            wp_fractional_scale_manager_v1_get_fractional_scale(wl.fractionalScale, o.surface);
        wp_fractional_scale_v1_add_listener(o.fractional, &fractionalListener, &o);
    }
    if (wl.layerShell)
        makeLayerSurface(o);
    else
        makeToplevel(o);
    wl_surface_commit(o.surface); // no buffer yet: asks for the first configure
}

void closeSurface(Output& o) {
    if (!o.surface) return;
    forgetSurface(o.surface);
    if (o.frame) wl_callback_destroy(o.frame);
    if (o.fractional) wp_fractional_scale_v1_destroy(o.fractional);
    if (o.viewport) wp_viewport_destroy(o.viewport);
    if (o.layer) zwlr_layer_surface_v1_destroy(o.layer);
    if (o.toplevel) xdg_toplevel_destroy(o.toplevel);
    if (o.xdgSurface) xdg_surface_destroy(o.xdgSurface);
    wl_surface_destroy(o.surface);
    freeBuffers(o);
    o.surface = nullptr, o.layer = nullptr, o.xdgSurface = nullptr, o.toplevel = nullptr;
    o.viewport = nullptr, o.fractional = nullptr, o.frame = nullptr;
    o.preferredScale120 = 0, o.logicalWidth = 0, o.logicalHeight = 0;
    o.configured = false, o.shown = false;
}

void awaitConfigured() {
    for (int round = 0; round < 20; ++round) {
        bool all = true;
        for (const auto& o : wl.outputs)
            all = all && (!o->surface || o->configured);
        if (all) return;
        roundtrip();
    }
}

void deviceSize(const Output& o, int& width, int& height) {
    if (!o.configured) {
        const bool turned = o.transform % 2 == 1;
        width = turned ? o.modeHeight : o.modeWidth;
        height = turned ? o.modeWidth : o.modeHeight;
        return;
    }
    if (usesFractionalScale(o)) {
        // As the protocol asks: the logical size times the scale, rounded half away from 0.
        width = int(std::lround(o.logicalWidth * o.preferredScale120 / 120.0));
        height = int(std::lround(o.logicalHeight * o.preferredScale120 / 120.0));
        return;
    }
    width = o.logicalWidth * o.scale, height = o.logicalHeight * o.scale;
}

void setTitles(const std::string& title) {
    wl.caption = title;
    for (const auto& o : wl.outputs)
        if (o->toplevel) xdg_toplevel_set_title(o->toplevel, title.c_str());
}

bool readyForFrame(const Output& o) {
    return o.surface && o.configured && !o.frame;
}

namespace {

void onFrameDone(void* data, wl_callback* callback, uint32_t) {
    auto& o = *static_cast<Output*>(data);
    wl_callback_destroy(callback);
    if (o.frame == callback) o.frame = nullptr;
}

const wl_callback_listener frameListener = {onFrameDone};

} // namespace

void askFrameCallback(Output& o) {
    if (o.frame) wl_callback_destroy(o.frame);
    o.frame = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frame, &frameListener, &o);
}

void fitBuffer(Output& o, int width, int height) {
    int expectedW, expectedH;
    deviceSize(o, expectedW, expectedH);
    const bool exact = width == expectedW && height == expectedH;
    if (usesFractionalScale(o) || (!exact && o.viewport)) {
        // The viewport maps the buffer onto the logical size, whatever its own size.
        if (wl.compositorVersion >= 3) wl_surface_set_buffer_scale(o.surface, 1);
        wp_viewport_set_destination(o.viewport, o.logicalWidth, o.logicalHeight);
        return;
    }
    if (o.viewport) wp_viewport_set_destination(o.viewport, -1, -1);
    if (wl.compositorVersion < 3) return; // no buffer scale before version 3
    // A buffer scale must divide the buffer's size.
    const int scale = width % o.scale == 0 && height % o.scale == 0 ? o.scale : 1;
    wl_surface_set_buffer_scale(o.surface, scale);
}

} // namespace platform::waylandBackend
