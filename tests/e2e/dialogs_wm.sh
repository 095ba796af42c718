#!/usr/bin/env bash
# The dialogs under a window manager (xfwm4 on Xvfb): what each window lets the user do, the
# input box kept above dialog 4, message boxes centred on the screen although the pointer is
# parked in a corner, and a progress window without a close box.
# Usage: dialogs_wm.sh BUILD_DIR [SOURCE_DIR]. Exit 77 (skipped) without the X tools or xfwm4.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in Xvfb xdotool xprop xwininfo xfwm4 dbus-run-session setsid; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d /tmp/qz-dialogs-wm-XXXXXX)
xvfb_pid="" wm_pid="" spy_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$spy_pid" ] && kill "$spy_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill -- "-$wm_pid" 2>/dev/null || true # its session: dbus and xfwm4
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL (Xvfb display ${DISPLAY:-none}, window manager xfwm4): $*" >&2
    for log in app.log wm.log; do [ -f "$work/$log" ] && { echo "-- $log" >&2; cat "$work/$log" >&2; }; done
    exit 1
}
# Repeats a command until it succeeds, for about ten seconds.
until_true() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    return 1
}

# A display of our own: Xvfb picks a free number and writes it to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until_true test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
until_true xprop -root >/dev/null 2>&1 || fail "the server takes no connections"
unset QZSAVER_DISPLAY
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

setsid dbus-run-session -- xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
wm_pid=$!
until_true sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "the window manager did not start"

# The id of the visible window whose name matches the pattern, once there is one.
window() {
    local id=""
    until_true sh -c "xdotool search --onlyvisible --name '$1' >'$work/found' 2>/dev/null" &&
        id=$(head -1 "$work/found")
    [ -n "$id" ] || fail "no window named $1"
    echo "$id"
}
gone() { until_true sh -c "! xdotool search --onlyvisible --name '$1' >/dev/null 2>&1" || fail "window $1 stayed open"; }
# The actions the window manager offers for a window, once it has managed it.
actions() {
    until_true sh -c "xprop -id $1 _NET_WM_ALLOWED_ACTIONS | grep -q ACTION" || fail "window $1 not managed"
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS
}
# Fails unless window $1 ($2 names it) offers every action of $3 and none of $4.
offers() {
    local offered
    offered=$(actions "$1")
    for a in $3; do grep -q "_NET_WM_ACTION_$a\b" <<<"$offered" || fail "$2 cannot $a: $offered"; done
    for a in $4; do ! grep -q "_NET_WM_ACTION_$a\b" <<<"$offered" || fail "$2 can $a: $offered"; done
}
never="MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE"
# Clicks a point of a window, in its client coordinates.
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }
geometry() { xwininfo -id "$1" | awk -v key="$2" -F: '$1 ~ key {gsub(/ /, "", $2); print $2}'; }

# 1. Configuration mode without a marker file: the "Info" box comes first, centred on the
# screen although the pointer is in the bottom-right corner.
mkdir -p "$work/win" "$work/run" "$work/scenes"
xdotool mousemove --sync 1023 767
(cd "$work/run" && QZSAVER_WINDIR="$work/win" exec "$build/qzsaver" /c) >"$work/app.log" 2>&1 &
app_pid=$!
info=$(window '^Info$')
offers "$info" "the message box" "CLOSE MOVE" "$never"
# Centred within the frame's few pixels, once the window manager has placed it.
centred() {
    x=$(geometry "$info" "Absolute upper-left X") y=$(geometry "$info" "Absolute upper-left Y")
    w=$(geometry "$info" "Width") h=$(geometry "$info" "Height")
    centre_x=$((x + w / 2)) centre_y=$((y + h / 2))
    [ "$centre_x" -ge 492 ] && [ "$centre_x" -le 532 ] && [ "$centre_y" -ge 364 ] && [ "$centre_y" -le 404 ]
}
until_true centred ||
    fail "message box at $x,$y ${w}x$h: its centre $centre_x,$centre_y is not the screen's 512,384"
click "$info" $((w / 2)) $((h - 29)) # its OK button
gone '^Info$'

# 2. Dialog 4 and the input box: closable and movable only; the box belongs to dialog 4 and
# stays above it.
german=$(window '^Qorvel Bildschirmschoner$')
offers "$german" "dialog 4" "CLOSE MOVE" "$never"
click "$german" 134 375 # "&Pfad eingeben" (control 110 at 72, 360)
until_true sh -c "[ \$(xdotool search --onlyvisible --name '^Qorvel Bildschirmschoner$' | wc -l) -eq 2 ]" ||
    fail "no input box"
box=$(xdotool search --onlyvisible --name '^Qorvel Bildschirmschoner$' | grep -vx "$german" | head -1)
offers "$box" "the input box" "CLOSE MOVE" "$never"
xprop -id "$box" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$german")$" ||
    fail "the input box does not belong to dialog 4: $(xprop -id "$box" WM_TRANSIENT_FOR)"
above() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x' |
        while read -r id; do printf '%d\n' "$id"; done >"$work/stacking"
    [ "$(grep -nx "$box" "$work/stacking" | cut -d: -f1)" -gt "$(grep -nx "$german" "$work/stacking" | cut -d: -f1)" ]
}
above || fail "the input box is below dialog 4"
click "$german" 300 12 # on dialog 4 beside the box: it must not come up over the box
sleep 0.2
above || fail "a click on dialog 4 put it over the input box"
xdotool key --window "$box" Escape # no effect: the box has only its button and close box
click "$box" 160 118 # "&Ok" (at 120, 104, 80 x 28)
gone_box() { ! xdotool search --onlyvisible --name '^Qorvel Bildschirmschoner$' | grep -qx "$box"; }
until_true gone_box || fail "the input box stayed open"
click "$german" 454 375 # "&Schließen"
until_true sh -c "! kill -0 $app_pid 2>/dev/null" || fail "qzsaver /c did not end"
wait "$app_pid" || fail "qzsaver /c exit code $?"
app_pid=""

# 3. The saver loading a large file: its progress window has a caption and a frame, and no
# close box or system menu.
printf '%s/scenes/\r\n' "$work" >"$work/win/qz!saver.inf"
awk 'BEGIN {
    ORS = "\r\n"; print "BEGINOBJECT,Big"; print "BEGINPLOT"
    for (i = 1; i <= 30000; i++) print "p" i "," (i % 173) "," (i % 91) "," int(i / 100)
    print "ENDPLOT"; print "BEGINLINE"
    for (i = 1; i <= 32000; i++) {
        line = "l" i ",60"
        for (k = 0; k < 60; k++) line = line "," ((i * 7 + k) % 30000 + 1)
        print line
    }
    print "ENDLINE"; print "ENDOBJECT"
}' >"$work/scenes/DEMO.QZL"
xprop -spy -root _NET_CLIENT_LIST >"$work/clients" 2>/dev/null &
spy_pid=$!
(cd "$work/run" && QZSAVER_WINDIR="$work/win" exec "$build/qzsaver" /s) >"$work/app.log" 2>&1 &
app_pid=$!
progress=""
find_progress() {
    for id in $(tail -1 "$work/clients" | grep -o '0x[0-9a-f]*'); do
        xprop -id "$id" WM_NAME 2>/dev/null | grep -q '"Lade QZL-Datei: DEMO.QZL"' &&
            { progress=$id; return 0; }
    done
    return 1
}
for _ in $(seq 2000); do
    find_progress && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.005
done
[ -n "$progress" ] || fail "no progress window seen"
hints=$(xprop -id "$progress" _MOTIF_WM_HINTS 2>/dev/null) || fail "the progress window closed before it could be examined"
# Functions: move only; decorations: border and title, no menu. (xfwm4 lists "close" among the
# allowed actions of every window, so the hints themselves are the check for that.)
[ "$hints" = "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0" ] ||
    fail "progress window hints: $hints"
offered=$(xprop -id "$progress" _NET_WM_ALLOWED_ACTIONS 2>/dev/null || true)
if grep -q ACTION <<<"$offered"; then # still open and managed
    for a in $never; do
        ! grep -q "_NET_WM_ACTION_$a\b" <<<"$offered" || fail "the progress window can $a: $offered"
    done
fi
until_true sh -c "xdotool search --onlyvisible --class qzsaver >/dev/null 2>&1" || fail "no saver window"
xdotool mousemove_relative -- -5 -5 # moving the mouse ends the saver
until_true sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the saver did not end"
app_pid=""
echo "dialogs_wm: passed"
