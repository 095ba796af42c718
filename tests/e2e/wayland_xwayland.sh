#!/usr/bin/env bash
# `qzsaver --x11` in a Wayland session (a headless sway with XWayland): the X saver still
# runs there, as an X window of sway's, drawing changing frames; SIGTERM ends it with status 0.
# Arguments: the build folder and the source folder. Exit 77 without sway, XWayland or a
# Wayland build.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
. "$here/lib/sway.sh"

wayland_begin xwayland Xwayland

wayland_setup "$work" "$build"
cp "$source"/samples/HOUSE.QZL "$work/scenes/"
chown -R "$host_uid:$host_gid" "$work/scenes"
sway_start 'output HEADLESS-1 mode 480x320' 'xwayland enable'
# sway's X display, as it gives it to what it starts.
swaymsg exec "echo \$DISPLAY >$WORK_HOME/display" >/dev/null
known() { [ -s "$WORK_HOME/display" ]; }
poll 5 known || fail "sway gives no X display"
export DISPLAY=$(cat "$WORK_HOME/display")

wl_user_command qzsaver --x11
(cd "$work/home" && exec "${USER_COMMAND[@]}") >"$work/saver.log" 2>&1 &
saver=$!
x_window() { swaymsg -t get_tree | tr -d ' \n' | grep -q '"shell":"xwayland"'; }
poll 10 x_window || fail "no X window of the saver in sway's tree"
drawing() { output_shot HEADLESS-1 "$work/a.png" && at_least "$(lit "$work/a.png" 480x320+0+0)" 0.001; }
poll 10 drawing || fail "the X saver draws nothing"
changing() { output_shot HEADLESS-1 "$work/b.png" && ! same "$work/a.png" "$work/b.png" 480x320+0+0; }
poll 5 changing || fail "the X saver's frames do not change"
ends_on_sigterm "the X saver"
echo "wayland_xwayland: passed"
