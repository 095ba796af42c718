#!/usr/bin/env bash
# The saver on a bare X server: its window appears with its caption and shows the scene; a key
# and a mouse button each end the scene (a new window shows the next one), and a pointer move
# ends the program with exit code 0 within two seconds.
# Arguments: the build folder and the source folder. Exit 77 when Xvfb or xdotool is missing.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$(dirname "$0")/lib/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import convert

work=$(mktemp -d)
saver=""
cleanup() {
    [ -n "$saver" ] && kill "$saver" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $* [$XVFB_NAME]"
    [ -f "$work/stderr.txt" ] && cat "$work/stderr.txt"
    exit 1
}

xvfb_start "$work" -screen 0 1024x768x24
x11_program_env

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

# Prints the id of a shown saver window other than $1.
other_window() {
    xdotool search --onlyvisible --class qzsaver 2>/dev/null | grep -v -x -e "$1" | head -n 1 | grep .
}
next_window() { poll 10 other_window "$1"; }
window=$(next_window none) || fail "no saver window"

caption=$(xdotool getwindowname "$window")
is_caption "$caption" || fail "caption: $caption"

# Lit once the first frames are on the screen.
screen_lit() {
    import -window root "$work/shot.png" 2>/dev/null || return 1
    local lit
    lit=$(convert "$work/shot.png" -colorspace gray -threshold 1% -format "%[fx:mean]" info:)
    awk -v m="$lit" 'BEGIN { exit !(m > 0) }'
}
poll 10 screen_lit || fail "the screen is black"
[ -n "${QZ_KEEP_SHOT:-}" ] && cp "$work/shot.png" "$QZ_KEEP_SHOT"

xdotool key a
window=$(next_window "$window") || fail "a key press did not show the next scene"
xdotool click 1
window=$(next_window "$window") || fail "a mouse button did not show the next scene"
caption=$(xdotool getwindowname "$window")
is_caption "$caption" || fail "next caption: $caption"

xdotool mousemove_relative -- -5 -5
child_ends 2 "$saver" || fail "still running 2 s after the pointer moved"
saver=""
[ "$CHILD_STATUS" -eq 0 ] || fail "exit code $CHILD_STATUS"
echo "ok: window, caption, picture, next scene on key and button, exit on pointer move"
