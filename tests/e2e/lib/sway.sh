# Sourced by the Wayland tests (after lib/xvfb.sh and lib/hosts.sh): a headless sway of its
# own for one test, run as the hosts' unprivileged user (sway refuses root), and the saver in it.
#
#   wayland_begin NAME TOOL…       exits 77 unless every TOOL is installed; makes the folder
#                                  work (/tmp/qz-NAME-…) and an exit trap that ends the saver
#                                  (pid in saver), a weston (pid in weston) and sway, and
#                                  removes the folder
#   fail MESSAGE…                  reports MESSAGE with the pids and the ends of the saver's
#                                  and the compositor's logs, and exits 1
#   ends_on_sigterm WHAT           fails unless the saver (pid in saver) still runs, and ends
#                                  within 2 s of a SIGTERM with status 0 (WHAT names it)
#   wayland_setup WORK BUILD       exits 77 unless this qzsaver has a Wayland backend and the
#                                  tools are there; then as hosts_setup, and a private runtime
#                                  folder WORK/run for the compositor's socket
#   sway_start CONFIG-LINES        starts sway on the headless backend with the outputs and
#                                  the bar the lines describe; waits for its socket and exports
#                                  WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK. Exits 1 when it
#                                  does not come up within 10 seconds.
#   sway_stop                      ends it and what it started (call it from the EXIT trap)
#   wl_user_command COMMAND…       COMMAND as the user in that session, left in USER_COMMAND
#   output_shot NAME FILE          a picture of output NAME (grim)
#   share FILE COLOUR              the share of pixels of FILE that are exactly COLOUR (#RRGGBB)
#   cpu_ticks PID                  the user and system clock ticks process PID has used

SWAY_PID=""

wayland_begin() {
    local name=$1
    shift
    need_tools "$@"
    work=$(mktemp -d "/tmp/qz-$name-XXXXXX")
    saver="" weston=""
    trap wayland_cleanup EXIT
}
wayland_cleanup() {
    # A saver stopped by the test is woken first, so that it can end.
    [ -n "$saver" ] && kill -CONT "$saver" 2>/dev/null && kill "$saver" 2>/dev/null
    [ -n "$weston" ] && kill "$weston" 2>/dev/null
    sway_stop
    rm -rf "$work"
}
ends_on_sigterm() {
    local what=$1 status
    gone "$saver" && fail "$what ended"
    kill -TERM "$saver"
    poll 2 gone "$saver" || fail "$what still runs 2 s after SIGTERM"
    wait "$saver"
    status=$?
    saver=""
    [ "$status" -eq 0 ] || fail "$what ended with status $status after SIGTERM"
}
fail() {
    local compositor="sway pid ${SWAY_PID:-none}" log
    [ -n "$weston" ] && compositor="weston pid $weston"
    echo "FAIL: $* [$compositor, saver pid ${saver:-none}]"
    for log in saver sway weston; do
        [ -f "$work/$log.log" ] && tail -n 20 "$work/$log.log" | sed "s/^/  $log: /"
    done
    exit 1
}

wayland_setup() {
    local work=$1 build=$2
    need_tools sway swaymsg grim convert setpriv
    if ! QZSAVER_DISPLAY=headless "$build/qzsaver" --help 2>&1 | grep -q -e '--wayland'; then
        echo "skipped: this qzsaver has no Wayland backend"
        exit 77
    fi
    hosts_setup "$work" "$build"
    cp "$build/tests/qz_virtual_pointer" "$work/bin/" 2>/dev/null
    mkdir -p "$work/run"
    chmod 700 "$work/run"
    chown -R "$host_uid:$host_gid" "$work/run" "$work/bin"
    WORK_RUN=$work/run
}

sway_start() {
    local config=$WORK_HOME/sway.conf socket
    printf '%s\n' "$@" >"$config"
    chown "$host_uid:$host_gid" "$config"
    local environment=(HOME="$WORK_HOME" PATH="$WORK_BIN:/usr/bin:/bin" XDG_RUNTIME_DIR="$WORK_RUN"
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
        WLR_HEADLESS_OUTPUTS="${SWAY_OUTPUTS:-1}" LANG=C.UTF-8)
    local command=(env -i "${environment[@]}" sway -c "$config")
    [ "$(id -u)" -eq 0 ] &&
        command=(setpriv --reuid="$host_uid" --regid="$host_gid" --clear-groups "${command[@]}")
    "${command[@]}" >"$WORK_RUN/../sway.log" 2>&1 &
    SWAY_PID=$!
    export XDG_RUNTIME_DIR=$WORK_RUN
    up() {
        socket=$(ls "$WORK_RUN" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n 1)
        SWAYSOCK=$(ls "$WORK_RUN"/sway-ipc.*.sock 2>/dev/null | head -n 1)
        [ -n "$socket" ] && [ -n "$SWAYSOCK" ] && swaymsg -s "$SWAYSOCK" -t get_version >/dev/null 2>&1
    }
    poll 10 up || { echo "FAIL: sway did not start"; sed 's/^/  sway: /' "$WORK_RUN/../sway.log"; exit 1; }
    export WAYLAND_DISPLAY=$socket SWAYSOCK
}

# What it started too (its bar, the bar's status command, XWayland), found by the environment
# they have from it (this runtime folder and the headless backend, which no other process of
# the test has): sway starts its bar detached from itself, and a swaybar whose compositor went
# away spins instead of ending.
sway_stop() {
    [ -n "$SWAY_PID" ] || return 0
    local pid
    kill -CONT "$SWAY_PID" 2>/dev/null
    kill "$SWAY_PID" 2>/dev/null
    wait "$SWAY_PID" 2>/dev/null # gone first, so that it starts nothing more
    for pid in $(ps -o pid= -u "$host_uid" 2>/dev/null); do
        [ "$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
            grep -cxF -e "XDG_RUNTIME_DIR=$WORK_RUN" -e WLR_BACKENDS=headless)" = 2 ] &&
            kill -9 "$pid" 2>/dev/null
    done
    SWAY_PID=""
}

wl_user_command() {
    local environment=(HOME="$WORK_HOME" PATH="$WORK_BIN:/usr/bin:/bin" LANG=C.UTF-8
        XDG_RUNTIME_DIR="$WORK_RUN" WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
    [ -n "${ASAN_OPTIONS:-}" ] && environment+=(ASAN_OPTIONS="$ASAN_OPTIONS")
    [ -n "${UBSAN_OPTIONS:-}" ] && environment+=(UBSAN_OPTIONS="$UBSAN_OPTIONS")
    environment+=(LSAN_OPTIONS="suppressions=$WORK_SUPP${LSAN_OPTIONS:+:$LSAN_OPTIONS}")
    [ -n "${DISPLAY:-}" ] && environment+=(DISPLAY="$DISPLAY")
    USER_COMMAND=(env -i "${environment[@]}" "$@")
    [ "$(id -u)" -eq 0 ] &&
        USER_COMMAND=(setpriv --reuid="$host_uid" --regid="$host_gid" --clear-groups "${USER_COMMAND[@]}")
    return 0
}

output_shot() { grim -o "$1" "$2" 2>/dev/null; }

share() {
    convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -colorspace gray \
        -format '%[fx:mean]' info:
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
