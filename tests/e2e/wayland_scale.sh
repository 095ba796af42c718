#!/usr/bin/env bash
# The Wayland saver on a scale-2 output of a headless sway: it draws in device pixels, so the
# output shows, pixel for pixel, a frame that `qzl render` draws at the output's full pixel
# size (a buffer of the logical size, magnified, would match none: its lines are 2 pixels).
# Arguments: the build folder and the source folder. Exit 77 without sway or a Wayland build.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
. "$here/lib/sway.sh"

wayland_begin scale

wayland_setup "$work" "$build"
# A wire-frame scene: its one-pixel lines tell a sharp frame from a magnified one.
cp "$source"/samples/ORION.QZL "$work/scenes/DEMO.QZL"
chown -R "$host_uid:$host_gid" "$work/scenes"
sway_start 'output HEADLESS-1 mode 640x400 scale 2'
logical=$(swaymsg -t get_outputs | tr -d ' \n' | grep -o '"rect":{[^}]*}' | head -n 1)
[[ "$logical" == *'"width":320,"height":200'* ]] || fail "the output's logical size is not 320x200: $logical"

wl_user_command qzsaver /s
(cd "$work/home" && exec "${USER_COMMAND[@]}") >"$work/saver.log" 2>&1 &
saver=$!
drawing() { output_shot HEADLESS-1 "$work/s.png" && at_least "$(lit "$work/s.png" 640x400+0+0)" 0.0005; }
poll 10 drawing || fail "the saver draws nothing"
sleep 1
# Held still, so that the output keeps showing one frame.
kill -STOP "$saver"
sleep 0.3
output_shot HEADLESS-1 "$work/shown.png" || fail "grim failed"
[ "$(identify -format '%wx%h' "$work/shown.png")" = 640x400 ] || fail "the output is not 640x400"

mkdir -p "$work/render" "$work/empty"
(cd "$work/empty" && QZSAVER_WINDIR="$work/empty" "$build/qzl" render "$work/scenes/DEMO.QZL" \
    --size 640x400 --frames 1-200 -o "$work/render/f.png") || fail "qzl render failed"
for frame in "$work"/render/f-*.png; do
    if same "$frame" "$work/shown.png" 640x400+0+0; then
        echo "wayland_scale: passed (the output shows $(basename "$frame"))"
        exit 0
    fi
done
fail "the output shows none of the first 200 frames that qzl render draws at 640x400"
