#!/usr/bin/env bash
# The Wayland saver under a compositor without the layer shell (a headless weston, run as an
# unprivileged user): its full-screen toplevel covers the whole output, panel included, with
# frames that change, and SIGTERM ends it with status 0; --idle, which needs the compositor's
# idle time, says weston has none; a Wayland display that is not there is named.
# Arguments: the build folder and the source folder. Exit 77 without weston or a Wayland build.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
. "$here/lib/sway.sh"

wayland_begin weston weston weston-screenshooter compare

wayland_setup "$work" "$build"
cp "$source"/samples/*.QZL "$work/scenes/"
chown -R "$host_uid:$host_gid" "$work/scenes"
export XDG_RUNTIME_DIR=$WORK_RUN WAYLAND_DISPLAY=qz-weston
command=(env -i HOME="$WORK_HOME" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$WORK_RUN"
    weston --backend=headless-backend.so --width=640 --height=400 --use-pixman
    --socket=$WAYLAND_DISPLAY --debug --idle-time=0)
[ "$(id -u)" -eq 0 ] &&
    command=(setpriv --reuid="$host_uid" --regid="$host_gid" --clear-groups "${command[@]}")
"${command[@]}" >"$work/weston.log" 2>&1 &
weston=$!

# A picture of the whole output (weston writes it into the current folder, with the unused
# byte of our pixels as their alpha: dropped).
wshot() {
    rm -f "$work"/shots/wayland-screenshot*.png
    mkdir -p "$work/shots"
    (cd "$work/shots" && weston-screenshooter >/dev/null 2>&1) &&
        convert "$work"/shots/wayland-screenshot*.png -alpha off "$1" 2>/dev/null
}
# The desktop with its panel, once its shell has drawn it.
desktop_shown() { wshot "$work/desktop.png" && at_least "$(lit "$work/desktop.png" 640x400+0+0)" 0.5; }
poll 10 desktop_shown || fail "weston shows no desktop"

wl_user_command qzsaver /s
(cd "$work/home" && exec "${USER_COMMAND[@]}") >"$work/saver.log" 2>&1 &
saver=$!

# Covered: (nearly) every pixel differs from the desktop's, and some are a scene's.
covered() {
    local differing
    wshot "$work/a.png" || return 1
    differing=$(compare -metric AE "$work/desktop.png" "$work/a.png" null: 2>&1)
    at_least "$differing" $((640 * 400 * 999 / 1000)) && at_least "$(lit "$work/a.png" 640x400+0+0)" 0.0001
}
poll 10 covered || fail "the saver does not cover the output"
changing() { wshot "$work/b.png" && ! same "$work/a.png" "$work/b.png" 640x400+0+0; }
poll 5 changing || fail "the frames do not change"
ends_on_sigterm "the saver"

# weston tells no idle time: --idle says so and ends with status 1.
wl_user_command qzsaver --idle 2
(cd "$work/home" && timeout 10 "${USER_COMMAND[@]}") >"$work/idle.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "--idle under weston ended with status $status"
grep -q 'reports no idle time' "$work/idle.log" || fail "--idle under weston said: $(cat "$work/idle.log")"
# A Wayland display that is not there: said, status 1.
out=$(cd "$work/home" && env -u DISPLAY WAYLAND_DISPLAY=qz-nowhere QZSAVER_WINDIR="$work/empty" \
    timeout 10 "$build/qzsaver" /s 2>&1)
status=$?
[ "$status" -eq 1 ] && [[ "$out" == *'cannot connect to the Wayland display "qz-nowhere"'* ]] ||
    fail "without its Wayland display the saver ended with status $status, saying: $out"
echo "wayland_weston: passed"
