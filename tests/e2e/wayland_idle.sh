#!/usr/bin/env bash
# `qzsaver --idle 2` under a headless sway: nothing is shown while the seat has been idle less
# than 2 s; then the saver covers the output; pointer motion ends the showing (the bar is seen
# again, the process waits on) and after 2 s more without input it appears again.
# Arguments: the build folder and the source folder. Exit 77 without sway or a Wayland build.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
. "$here/lib/sway.sh"

wayland_begin idle

wayland_setup "$work" "$build"
cp "$source"/samples/LOGO.QZL "$work/scenes/" # no movie: motion counts at once
chown -R "$host_uid:$host_gid" "$work/scenes"
bar='#12FE34'
sway_start 'output HEADLESS-1 mode 480x320' 'bar {' '  position top' '  status_command while :; do echo qz; sleep 60; done' \
    "  colors {" "    background $bar" "    statusline $bar" "  }" '}'

bar_seen() { output_shot HEADLESS-1 "$work/s.png" && at_least "$(share "$work/s.png" $bar)" 0.01; }
shown() { output_shot HEADLESS-1 "$work/s.png" && [ "$(share "$work/s.png" $bar)" = 0 ]; }
poll 10 bar_seen || fail "the bar does not show"

wl_user_command qzsaver --idle 2
(cd "$work/home" && exec "${USER_COMMAND[@]}") >"$work/saver.log" 2>&1 &
saver=$!
started=$(now_ms)
for round in 1 2; do
    poll 6 shown || fail "round $round: the saver did not appear"
    waited=$(($(now_ms) - started))
    [ "$waited" -ge 1900 ] || fail "round $round: the saver appeared after $waited ms, before 2 s of idle time"
    "$build/tests/qz_virtual_pointer" 10 10 || fail "the virtual pointer could not move"
    started=$(now_ms)
    poll 2 bar_seen || fail "round $round: the saver did not go on input"
    gone "$saver" && fail "round $round: the process ended instead of waiting again"
done
echo "wayland_idle: passed"
