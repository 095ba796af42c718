#!/usr/bin/env bash
# The saver on a bare X server: its window appears with its caption and shows the scene; a key
# and a mouse button each end the scene (a new window shows the next one), and a pointer move
# ends the program with exit code 0 within two seconds.
# Arguments: the build folder and the source folder. Exit 77 when Xvfb or xdotool is missing.
set -u
build=$1
source=$2
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

work=$(mktemp -d)
xvfb=""
saver=""
cleanup() {
    [ -n "$saver" ] && kill "$saver" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/stderr.txt" ] && cat "$work/stderr.txt"; exit 1; }

# A free display, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
unset QZSAVER_DISPLAY
# Sanitizer builds: the font and X libraries keep caches until exit; they are not our leaks.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkdir -p "$work/win" "$work/scenes" "$work/cwd"
# The samples without a movie: a movie's first segment replaces the caption at once.
for scene in "$source"/samples/*.QZL; do
    grep -q ENDOPTIONS "$scene" || cp "$scene" "$work/scenes/"
done
ls "$work/scenes" | grep -q . || cp "$source/tests/data/saver/cube.qzl" "$work/scenes/CUBE.QZL"
names=$(ls "$work/scenes")
# True when $1 is the caption of one of the scenes.
is_caption() {
    for name in $names; do [ "$1" = "Qorvel Show Screen Saver presents: $name" ] && return 0; done
    return 1
}
printf '%s/\r\n' "$work/scenes" >"$work/win/qz!saver.inf"
(cd "$work/cwd" && QZSAVER_WINDIR="$work/win" exec "$build/qzsaver" /s 2>"$work/stderr.txt") &
saver=$!

# Waits for a shown saver window other than $1; prints its id.
next_window() {
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --class qzsaver 2>/dev/null | head -n 1)
        [ -n "$id" ] && [ "$id" != "$1" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
window=$(next_window none) || fail "no saver window"

caption=$(xdotool getwindowname "$window")
is_caption "$caption" || fail "caption: $caption"

sleep 0.5 # a few frames
import -window root "$work/shot.png" || fail "no screenshot"
[ -n "${QZ_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$QZ_KEEP_SHOT"
lit=$(convert "$work/shot.png" -colorspace gray -threshold 1% -format "%[fx:mean]" info:)
awk -v m="$lit" 'BEGIN { exit !(m > 0) }' || fail "the screen is black"

xdotool key a
window=$(next_window "$window") || fail "a key press did not show the next scene"
xdotool click 1
window=$(next_window "$window") || fail "a mouse button did not show the next scene"
caption=$(xdotool getwindowname "$window")
is_caption "$caption" || fail "next caption: $caption"

xdotool mousemove_relative -- -5 -5
for _ in $(seq 20); do
    kill -0 "$saver" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$saver" 2>/dev/null && fail "still running 2 s after the pointer moved"
wait "$saver"
code=$?
saver=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "ok: window, caption, picture, next scene on key and button, exit on pointer move"
