// The wait for an idle seat: the compositor counts the time without input and says when it
// has passed (ext-idle-notify where offered, else the older org_kde_kwin_idle).
#include "wayland/wayland.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace platform::waylandBackend {

namespace {

bool idled = false; // written by the listeners while waitUntilIdle waits

void onIdled(void*, ext_idle_notification_v1*) {
    idled = true;
}
void onResumed(void*, ext_idle_notification_v1*) {
    idled = false;
}
const ext_idle_notification_v1_listener notificationListener = {onIdled, onResumed};

void onKdeIdle(void*, org_kde_kwin_idle_timeout*) {
    idled = true;
}
void onKdeResumed(void*, org_kde_kwin_idle_timeout*) {
    idled = false;
}
const org_kde_kwin_idle_timeout_listener kdeListener = {onKdeIdle, onKdeResumed};

} // namespace

bool waitUntilIdle(int milliseconds, std::string& error) {
    connect();
    closeAllSurfaces();
    if (!wl.idleNotifier && !wl.kdeIdle) {
        error = "the Wayland compositor reports no idle time (neither ext_idle_notifier_v1 nor "
                "org_kde_kwin_idle)";
        return false;
    }
    if (!wl.seat) {
        error = "the Wayland compositor offers no seat";
        return false;
    }
    const uint32_t timeout = uint32_t(milliseconds);
    idled = false;
    // A new notification counts from now: input that ended the saver is not counted again.
    if (wl.idleNotifier) {
        ext_idle_notification_v1* n =
            ext_idle_notifier_v1_get_idle_notification(wl.idleNotifier, timeout, wl.seat);
        ext_idle_notification_v1_add_listener(n, &notificationListener, nullptr);
        while (!idled)
            dispatch(-1);
        ext_idle_notification_v1_destroy(n);
        return true;
    }
    org_kde_kwin_idle_timeout* t = org_kde_kwin_idle_get_idle_timeout(wl.kdeIdle, wl.seat, timeout);
    org_kde_kwin_idle_timeout_add_listener(t, &kdeListener, nullptr);
    while (!idled)
        dispatch(-1);
    org_kde_kwin_idle_timeout_release(t);
    return true;
}

} // namespace platform::waylandBackend
