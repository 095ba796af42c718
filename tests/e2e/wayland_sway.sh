#!/usr/bin/env bash
# The Wayland saver under a headless sway with two outputs of different sizes and a bar, run as
# an unprivileged user: both outputs are covered edge to edge (no pixel of the bar or of the
# desktop left, no window in sway's tree, so no caption) by frames that change; a key from
# wtype shows the next scene, and so does a button; while the compositor sends no frame
# callbacks the saver draws nothing and sleeps, and draws again after; an output added while
# it runs gets covered too; a pointer coming into it does not end it, further motion from our
# virtual pointer ends it with status 0.
# Arguments: the build folder and the source folder. Exit 77 without sway or a Wayland build.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
. "$here/lib/sway.sh"

wayland_begin sway wtype

wayland_setup "$work" "$build"
# Scenes without a movie: a key counts at once, not at the end of a 50-frame segment.
for scene in COPIES GLOBE LOGO ORION; do cp "$source/samples/$scene.QZL" "$work/scenes/"; done
chown -R "$host_uid:$host_gid" "$work/scenes"
bar='#12FE34'
SWAY_OUTPUTS=2 sway_start \
    'output HEADLESS-1 mode 640x400 position 0 0' \
    'output HEADLESS-2 mode 480x360 position 640 0' \
    'bar {' '  position top' '  status_command while :; do echo qz; sleep 60; done' \
    "  colors {" "    background $bar" "    statusline $bar" "  }" '}'
declare -A size=([HEADLESS-1]=640x400 [HEADLESS-2]=480x360)

# The bar and the desktop as they are before the saver starts.
bar_shown() { output_shot HEADLESS-1 "$work/before.png" && at_least "$(share "$work/before.png" $bar)" 0.01; }
poll 10 bar_shown || fail "the bar does not show before the saver starts (share $(share "$work/before.png" $bar))"
desktop=$(convert "$work/before.png" -format '#%[hex:p{320,300}]' info:)

wl_user_command env QZSAVER_FPS=1 qzsaver /s
(cd "$work/home" && exec "${USER_COMMAND[@]}") >"$work/saver.log" 2>&1 &
saver=$!

# Covered: no pixel of the bar or the desktop, some of a scene.
covered() {
    local out=$1 file=$work/$1.png
    output_shot "$out" "$file" || return 1
    [ "$(identify -format '%wx%h' "$file")" = "${size[$out]}" ] &&
        [ "$(share "$file" $bar)" = 0 ] && [ "$(share "$file" "$desktop")" = 0 ] &&
        at_least "$(lit "$file" "${size[$out]}+0+0")" 0.0001
}
changing() {
    cp "$work/$1.png" "$work/$1-old.png"
    output_shot "$1" "$work/$1.png" && ! same "$work/$1-old.png" "$work/$1.png" "${size[$1]}+0+0"
}
both_shown() {
    for out in HEADLESS-1 HEADLESS-2; do
        poll 10 covered $out || fail "$out is not covered by the saver"
        poll 5 changing $out || fail "the frames on $out do not change"
    done
}
both_shown
swaymsg -t get_tree | grep -q qzsaver && fail "the saver is a window in sway's tree"

loads() { grep -c 'progress: Laden' "$work/saver.log"; }
before=$(loads)
wtype -s 300 -k space || fail "wtype failed"
more_loads() { [ "$(loads)" -gt "$before" ]; }
poll 5 more_loads || fail "a key did not show the next scene"

# No frame callbacks, no drawing, no CPU (at most 2 % over 2 s), and drawing again after.
gone "$saver" && fail "the saver ended"
sleeps() {
    local ticks used
    sleep 0.5
    ticks=$(cpu_ticks "$saver")
    sleep 2
    used=$(($(cpu_ticks "$saver") - ticks))
    [ "$used" -le 4 ] || fail "the saver used $used clock ticks in 2 s $1"
}
# Every output off, where this sway's backend takes it (the headless one of sway 1.7 refuses).
swaymsg output '*' dpms off >/dev/null 2>&1
if swaymsg -t get_outputs | tr -d ' \n' | grep -q '"dpms":false'; then
    sleeps "with every output off"
    swaymsg output '*' dpms on >/dev/null || fail "dpms on failed"
    both_shown
else
    # On again in sway's stored output settings too, which outputs added later take.
    swaymsg output '*' dpms on >/dev/null 2>&1
    echo "note: this sway does not switch its headless outputs off; a stopped compositor stands in"
fi
# The compositor stopped: it sends no frame callbacks, as while the outputs are off.
kill -STOP "$SWAY_PID"
sleeps "while the compositor sent no frame callbacks"
kill -CONT "$SWAY_PID"
both_shown

# An output added while it runs.
swaymsg create_output >/dev/null || fail "swaymsg create_output failed"
size[HEADLESS-3]=$(swaymsg -t get_outputs | tr -d ' \n' | grep -o '"name":"HEADLESS-3".*' |
    grep -o '"current_mode":{"width":[0-9]*,"height":[0-9]*' | head -n 1 |
    sed -E 's/.*"width":([0-9]+),"height":([0-9]+)/\1x\2/')
[ -n "${size[HEADLESS-3]}" ] || fail "no third output"
poll 10 covered HEADLESS-3 || fail "the added output is not covered"
poll 5 changing HEADLESS-3 || fail "the frames on the added output do not change"

# A pointer that comes into the saver (one step) does not end it, and its button shows the
# next scene; further motion ends it with status 0.
before=$(loads)
"$build/tests/qz_virtual_pointer" 10 10 1 click || fail "the virtual pointer could not move"
poll 5 more_loads || fail "a button did not show the next scene"
gone "$saver" && fail "the pointer coming into the saver ended it"
"$build/tests/qz_virtual_pointer" 10 10 || fail "the virtual pointer could not move"
poll 3 gone "$saver" || fail "the saver still runs after the pointer moved"
wait "$saver"
status=$?
saver=""
[ "$status" -eq 0 ] || fail "the saver ended with status $status"
echo "wayland_sway: passed"
