#!/usr/bin/env bash
# The standalone saver on two monitors of different sizes (xrandr --setmonitor) under a window
# manager (xfwm4): the saver window maximised on the first monitor, the second covered edge to
# edge by its own picture (no desktop showing), both changing; a pointer move ends it with
# exit code 0. Arguments: the build folder and the source folder. Exit 77 without the tools.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$(dirname "$0")/lib/xvfb.sh"
need_tools Xvfb xrandr xsetroot xprop xfwm4 dbus-run-session setsid xdotool import convert

work=$(mktemp -d)
saver="" wm=""
cleanup() {
    [ -n "$saver" ] && kill "$saver" 2>/dev/null
    [ -n "$wm" ] && kill -- "-$wm" 2>/dev/null # its session: dbus and xfwm4
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $* [$XVFB_NAME]"
    for log in stderr.txt wm.log; do [ -f "$work/$log" ] && { echo "-- $log"; cat "$work/$log"; }; done
    exit 1
}

xvfb_start "$work" -screen 0 1440x600x24
x11_program_env
xrandr --setmonitor qz-left 640/170x480/127+0+0 screen >/dev/null &&
    xrandr --setmonitor qz-right 800/211x600/159+640+0 none >/dev/null || fail "xrandr --setmonitor failed"
xsetroot -solid '#00ff00' # the desktop: green
setsid dbus-run-session -- xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
wm=$!
poll 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "the window manager did not start"

mkdir -p "$work/win" "$work/scenes" "$work/cwd"
cp "$source/tests/data/saver/cube.qzl" "$work/scenes/DEMO.QZL"
printf '%s/\r\n' "$work/scenes" >"$work/win/qz!saver.inf"
(cd "$work/cwd" && QZSAVER_WINDIR="$work/win" exec "$build/qzsaver" /s 2>"$work/stderr.txt") &
saver=$!

# The share of green (desktop) pixels, and the mean, of the part $1 (WxH+X+Y) of shot $2.
green_share() {
    convert "$2" -crop "$1" +repage -fill black +opaque '#00ff00' -fill white -opaque '#00ff00' \
        -colorspace gray -format "%[fx:mean]" info:
}
shot() { import -window root "$work/$1.png" 2>/dev/null; }
# The second monitor shows no desktop, and something lit.
right_covered() {
    shot now || return 1
    awk -v g="$(green_share 800x600+640+0 "$work/now.png")" 'BEGIN { exit !(g == 0) }' || return 1
    local lit
    lit=$(convert "$work/now.png" -crop 800x600+640+0 +repage -colorspace gray -threshold 1% \
        -format "%[fx:mean]" info:)
    awk -v m="$lit" 'BEGIN { exit !(m > 0.001) }'
}
poll 10 right_covered || fail "the second monitor shows the desktop"

# The saver window: maximised on the first monitor, not on the second.
window=$(xdotool search --onlyvisible --class qzsaver 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no saver window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X" -lt 640 ] && [ "$((X + WIDTH))" -le 640 ] || fail "saver window at $X,$Y ${WIDTH}x$HEIGHT"

# Both monitors change from frame to frame.
shot a && sleep 0.3 && shot b || fail "no screenshot"
for area in 640x480+0+0 800x600+640+0; do
    diff=$(compare -metric AE <(convert "$work/a.png" -crop "$area" +repage png:-) \
        <(convert "$work/b.png" -crop "$area" +repage png:-) null: 2>&1)
    [ "${diff%% *}" != 0 ] || fail "the picture of $area does not change"
done

xdotool mousemove_relative -- -5 -5
child_ends 2 "$saver" || fail "still running 2 s after the pointer moved"
saver=""
[ "$CHILD_STATUS" -eq 0 ] || fail "exit code $CHILD_STATUS"
echo "ok: saver window on the first monitor, the second covered, both moving, exit on pointer move"
