// The Wayland backend's shared state and the procedures of its files: the connection and its
// globals (wayland_connection.cpp), one saver surface on every output (wayland_surfaces.cpp),
// shared-memory buffers drawn straight into (wayland_buffers.cpp), the seat's pointer and
// keyboard (wayland_input.cpp), the idle wait (wayland_idle.cpp) and the backend table
// (wayland_window.cpp). Never included outside wayland/.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Surface;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;

namespace platform::waylandBackend {

// One wl_shm buffer of a surface, in memory of its own (a memfd) that the compositor maps too.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::shared_ptr<void> memory; // the mapping; a surface drawing into it holds it as well
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool busy = false; // attached, and not yet released by the compositor
    bool lent = false; // a surface draws the next frame into it
};

// At most this many buffers a surface: one shown, one the compositor may still read, one
// being drawn.
inline constexpr int buffersPerSurface = 3;

// One output of the compositor, and the saver's surface on it while a saver window is up.
// Written by the output and surface listeners and by the calls below.
struct Output {
    wl_output* output = nullptr;
    uint32_t globalName = 0;
    // As the output describes itself: its current mode (device pixels), transform, scale.
    int modeWidth = 0, modeHeight = 0;
    int transform = 0;
    int scale = 1;

    // The saver's surface: a layer surface, else a full-screen toplevel.
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    int preferredScale120 = 0;               // from the fractional-scale protocol; 0: none offered
    int logicalWidth = 0, logicalHeight = 0; // from the last configure
    bool configured = false;                 // a configure has been acknowledged
    bool shown = false;                      // a buffer has been committed
    wl_callback* frame = nullptr;            // the frame callback asked for, until it comes
    Buffer buffers[buffersPerSurface];
};

// The connection and the compositor's globals. Written by the registry listener; valid from
// connect() on.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    ext_idle_notifier_v1* idleNotifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    wl_seat* seat = nullptr;
    // In the order the compositor announced them: the first is the saver window's.
    std::vector<std::unique_ptr<Output>> outputs;
    // Outputs gone while events were handled, kept until no call holds them (releaseRetired).
    std::vector<std::unique_ptr<Output>> retired;
    bool surfacesWanted = false; // a saver window is open: new outputs get a surface
    std::string caption;         // the toplevels' title
};

extern Connection wl;

// ---- wayland_connection.cpp -----------------------------------------------------------------

// Connects once and learns the globals and the outputs; ends the program with status 1 and a
// message when the display cannot be reached or lacks what the saver needs.
void connect();

// Handles the events that have arrived, waiting up to TIMEOUT_MS (0: none, -1: forever) for
// the first; a signal ends the wait early. Ends the program with status 1 when the connection
// is lost.
void dispatch(int timeoutMs);

// Waits until the compositor has handled every request sent so far, handling events meanwhile.
void roundtrip();

// Frees the outputs that went away; call only where no Output is held (the backend table's
// calls, before they handle events).
void releaseRetired();

// ---- wayland_surfaces.cpp -------------------------------------------------------------------

// Gives OUTPUT a saver surface (a layer surface on the overlay layer, else a full-screen
// toplevel) unless it has one; shown once configured.
void openSurface(Output& output);

// Takes OUTPUT's surface down (buffers a surface still draws into live on until it lets go).
void closeSurface(Output& output);

// Waits (a few round trips at most) until every output's surface is configured.
void awaitConfigured();

// OUTPUT's size in device pixels: its surface's once configured, else its mode's.
void deviceSize(const Output& output, int& width, int& height);

// Sets the title of every toplevel (layer surfaces have none).
void setTitles(const std::string& title);

// True when OUTPUT's surface may take a frame now: configured, and the frame callback of the
// frame before has come (the compositor sends none while the output is off or the surface
// hidden).
bool readyForFrame(const Output& output);

// Asks for OUTPUT's next frame callback; call before the commit that shows a frame.
void askFrameCallback(Output& output);

// The scale to show a buffer of W x H with: sets the buffer scale or the viewport of
// OUTPUT's surface so that the buffer covers its logical size.
void fitBuffer(Output& output, int width, int height);

// ---- wayland_buffers.cpp --------------------------------------------------------------------

// Shows SURFACE on OUTPUT in one commit: drawn into one of OUTPUT's buffers (lent by the frame
// before) it goes as it is, else it is copied into a free one. Afterwards SURFACE draws into a
// buffer the compositor does not read, lent to it (or into memory of its own when every buffer
// is in use). Nothing happens while OUTPUT is not ready for a frame.
void presentOn(Output& output, Surface& surface);

// Shows a black frame of OUTPUT's size, so that its surface appears at once.
void presentBlack(Output& output);

// Frees OUTPUT's buffers.
void freeBuffers(Output& output);

// ---- wayland_input.cpp ----------------------------------------------------------------------

// Listens to the seat's pointer and keyboard (called when the seat is bound).
void watchSeat(wl_seat* seat);

// The parked pointer position, and whether the pointer has moved over our surfaces since it
// was parked (a surface's first motion after the pointer enters it is not a move).
void parkPointer(int x, int y);
void parkedPointer(int& x, int& y);

// Forgets the surfaces' pointer state (a surface was taken down).
void forgetSurface(wl_surface* surface);

// True when WL_SURFACE is one of our saver surfaces.
bool isSaverSurface(wl_surface* surface);

// ---- wayland_idle.cpp -----------------------------------------------------------------------

// See platform::waitUntilIdle.
bool waitUntilIdle(int milliseconds, std::string& error);

// ---- wayland_window.cpp ---------------------------------------------------------------------

// Takes every saver surface down (before a message box, and before an idle wait).
void closeAllSurfaces();

} // namespace platform::waylandBackend
