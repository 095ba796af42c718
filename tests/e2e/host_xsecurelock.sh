#!/usr/bin/env bash
# The saver under xsecurelock on a screen split into two monitors (xrandr --setmonitor), run
# as an unprivileged user with XSECURELOCK_SAVER set to our binary: within five seconds both
# instances draw, each filling its own monitor with its scene in the middle, and changing;
# ending xsecurelock by its pid ends them.
# Arguments: the build folder and the source folder. Exit 77 without xsecurelock, or while the
# saver has no hosted mode.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
hosts_begin xsecurelock Xvfb xdpyinfo xrandr xsecurelock
work=$WORK

hosts_setup "$work" "$build"
# One scene that tumbles, on a white background (a parameter file in the Windows directory,
# as xsecurelock starts its savers in a folder of its own): a window that fills its monitor
# shows as white up to the monitor's edges, where xsecurelock's own is black.
cp "$source/samples/GOBLET.QZL" "$work/scenes/DEMO.QZL"
printf '%s\r\n' 360 100 0 0 0 0 0 350 -1 10 '' 128 0 128 255 255 0 0 0 0 64 32 0 0 0 64 64 32 \
    0 0 64 0 0 192 192 192 0 0 0 192 0 192 0 0 'Kein Objekt' >"$work/home/.config/qzsaver/3d_ini.dat"
chown -R "$host_uid:$host_gid" "$work/scenes" "$work/home"

xvfb_start "$work" -screen 0 1280x480x24
unset QZSAVER_DISPLAY XSCREENSAVER_WINDOW
left=640x480+0+0 right=640x480+640+0
xrandr --setmonitor qz-left 640/170x480/127+0+0 screen >/dev/null &&
    xrandr --setmonitor qz-right 640/170x480/127+640+0 none >/dev/null || fail "xrandr --setmonitor failed"
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "not two monitors: $(xrandr --listmonitors)"

user_command env XSECURELOCK_SAVER="$WORK_BIN/qzsaver" xsecurelock
(cd "$WORK_HOME" && exec "${USER_COMMAND[@]}") >"$work/host.log" 2>&1 &
HOST=$!

# Each monitor white to its edges with its scene in its own middle: an instance that drew for
# the whole screen, or onto the other monitor, would leave one black or put its scene off
# centre.
centred() {
    local centre
    centre=$(ink_centre "$work/a.png" "$1" white)
    [ "$centre" != none ] || return 1
    set -- $centre
    [ "$1" -gt 160 ] && [ "$1" -lt 480 ] && [ "$2" -gt 120 ] && [ "$2" -lt 360 ]
}
both_drawing() {
    SAVERS=$(savers_of "$HOST")
    [ "$(echo $SAVERS | wc -w)" -eq 2 ] && shot "$work/a.png" &&
        edges_white "$work/a.png" $left && edges_white "$work/a.png" $right &&
        centred $left && centred $right
}
poll 5 both_drawing || fail "not both monitors drawn within 5 s (savers: ${SAVERS:-none}; centres:" \
    "$(ink_centre "$work/a.png" $left white), $(ink_centre "$work/a.png" $right white))"
for pid in $SAVERS; do
    grep -qx 'XSCREENSAVER_WINDOW=.*' <(tr '\0' '\n' <"/proc/$pid/environ") ||
        fail "saver $pid got no window"
done
changed() { shot "$work/b.png" && ! same "$work/a.png" "$work/b.png" $left && ! same "$work/a.png" "$work/b.png" $right; }
poll 5 changed || fail "the pictures do not change on both monitors"

kill "$HOST"
ended() { gone "$HOST" && for pid in $SAVERS; do gone "$pid" || return 1; done; }
poll 2 ended || fail "still running 2 s after xsecurelock was ended"
HOST="" SAVERS=""
echo "host_xsecurelock: passed"
