#!/usr/bin/env bash
# Configuration mode on a real X display: qzsaver /c under Xvfb, driven with xdotool. Switches
# to English, enters a folder through the input box, exits, and checks the files written.
# Usage: config_xvfb.sh BUILD_DIR [SOURCE_DIR]. Exit 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
build=$(cd "$1" && pwd)
. "$(dirname "$0")/lib/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool

work=$(mktemp -d /tmp/qz-config-xvfb-XXXXXX)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $* [$XVFB_NAME]" >&2
    [ -f "$work/app.log" ] && cat "$work/app.log" >&2
    exit 1
}

xvfb_start "$work" -screen 0 1024x768x24
x11_program_env

shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .; }
# Waits until a shown window whose name matches the pattern exists; prints its id.
window() {
    poll 10 shown "$1" || fail "no window named $1"
}
gone() {
    poll 10 eval "! shown '$1' >/dev/null" || fail "window $1 stayed open"
}
# Clicks a point of a window, in its client coordinates.
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }

mkdir -p "$work/win" "$work/run"
printf '/srv/start/\r\n' >"$work/win/qz!saver.inf"
(cd "$work/run" && QZSAVER_WINDIR="$work/win" exec "$build/qzsaver" /c) >"$work/app.log" 2>&1 &
app_pid=$!

german=$(window '^Qorvel Bildschirmschoner$')
click "$german" 240 335 # "English" (control 113 at 232, 325)
english=$(window '^Qorvel Screensaver$')
click "$english" 134 375 # "&Enter path" (control 110 at 72, 360)
box=$(window '^Qorvel-Show Screensaver$')
click "$box" 160 84 # the edit field (8, 72 in the box)
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$work/scenes/"
xdotool key Return
gone '^Qorvel-Show Screensaver$'
click "$english" 454 375 # "&Exit" (control 109 at 392, 360)

child_ends 10 "$app_pid" || fail "qzsaver did not end after Exit"
app_pid=""
[ "$CHILD_STATUS" -eq 0 ] || fail "exit code $CHILD_STATUS"

expected_ini=$(printf '362\r\n100\r\n0\r\n0\r\n0\r\n0\r\n0\r\n350\r\n-1\r\n10\r\n\r\n128\r\n0\r\n128\r\n255\r\n255\r\n0\r\n0\r\n0\r\n0\r\n64\r\n32\r\n0\r\n0\r\n0\r\n64\r\n64\r\n32\r\n0\r\n0\r\n64\r\n0\r\n0\r\n192\r\n192\r\n192\r\n0\r\n0\r\n0\r\n192\r\n0\r\n192\r\n0\r\n0\r\nKein Objekt\r\nx')
[ "$(cat "$work/win/3d_ini.dat"; printf x)" = "$expected_ini" ] || fail "3d_ini.dat differs"
[ "$(cat "$work/win/qz!saver.inf"; printf x)" = "$(printf '%s\r\nx' "$work/scenes/")" ] ||
    fail "marker file: $(cat -A "$work/win/qz!saver.inf")"
[ "$(cat "$work/win/win.ini"; printf x)" = "$(printf '[Qorvel-Show]\r\nDEMOSTRING=%s\r\nx' "$work/scenes/")" ] ||
    fail "win.ini: $(cat -A "$work/win/win.ini")"
echo "config_xvfb: passed"
