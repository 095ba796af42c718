#!/usr/bin/env bash
# The saver under the real XScreenSaver daemon, run as an unprivileged user with
# `programs: qzsaver --root` and `mode: one`: after -activate our frames are on the screen
# (not black, and changing); a small pointer move leaves the screen blanked and the daemon
# logs no crash or exit of ours; -deactivate ends our process within two seconds.
# Arguments: the build folder and the source folder. Exit 77 without the daemon, or while the
# saver has no hosted mode.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
. "$here/lib/hosts.sh"
hosts_begin xscreensaver Xvfb xdpyinfo xdotool xscreensaver xscreensaver-command
work=$WORK

hosts_setup "$work" "$build"
cp "$source"/samples/*.QZL "$work/scenes/"
chown -R "$host_uid:$host_gid" "$work/scenes"
# A wide pointer hysteresis: whether the daemon stays blanked then depends on our saver alone
# (a crash, an exit), not on how the daemon adds up motion; with its default of 10 pixels the
# daemon itself now and then took a 2-pixel move for activity when the machine was busy.
cat >"$work/home/.xscreensaver" <<'EOF'
mode:		one
selected:	0
programs:	"QZ!Saver" qzsaver --root
timeout:	60
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
pointerHysteresis:	1000
EOF
chown "$host_uid:$host_gid" "$work/home/.xscreensaver"

xvfb_start "$work" -screen 0 640x400x24
unset QZSAVER_DISPLAY XSCREENSAVER_WINDOW
# A known place for the pointer: the saver must leave it there.
xdotool mousemove 300 200

user_command xscreensaver --no-splash --verbose
(cd "$work/home" && exec "${USER_COMMAND[@]}") >"$work/host.log" 2>&1 &
HOST=$!
daemon_command() { as_user xscreensaver-command "$@" 2>&1; }
poll 10 daemon_command -time >/dev/null || fail "the daemon does not answer"

daemon_command -activate >/dev/null || fail "xscreensaver-command -activate failed"
activated=$(wc -l <"$work/host.log")
started() { SAVERS=$(savers_of "$HOST") && [ -n "$SAVERS" ]; }
poll 10 started || fail "the daemon started no qzsaver"
[ "$(echo "$SAVERS" | wc -w)" -eq 1 ] || fail "more than one qzsaver: $SAVERS"
grep -qx 'XSCREENSAVER_WINDOW=.*' <(tr '\0' '\n' <"/proc/$SAVERS/environ") ||
    fail "the daemon gave qzsaver no window"

screen=640x400+0+0
drawing() { shot "$work/a.png" && at_least "$(lit "$work/a.png" $screen)" 0.0001; }
poll 10 drawing || fail "the screen stays black"
changed() { shot "$work/b.png" && ! same "$work/a.png" "$work/b.png" $screen; }
poll 5 changed || fail "the picture does not change"

# A small move: the daemon stays blanked, and our saver must neither end nor move the pointer.
xdotool mousemove_relative 2 1
ours() { tail -n +"$((activated + 1))" "$work/host.log" | grep -E "qzsaver|pid $SAVERS\b" | grep -E 'crashed|exited'; }
trouble() { gone "$SAVERS" || ours; }
poll 2 trouble && fail "after a small pointer move: $(ours)"
gone "$SAVERS" && fail "qzsaver ended after a small pointer move"
pointer=$(xdotool getmouselocation --shell | grep -E '^[XY]=' | tr '\n' ' ')
[ "$pointer" = "X=302 Y=201 " ] || fail "the pointer moved: $pointer"
status=$(daemon_command -time)
[[ "$status" == *"screen blanked"* ]] || fail "the daemon unblanked: $status"
shot "$work/c.png" && at_least "$(lit "$work/c.png" $screen)" 0.0001 || fail "black after the pointer move"

daemon_command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
poll 2 gone "$SAVERS" || fail "qzsaver still runs 2 s after -deactivate"
SAVERS=""
echo "host_xscreensaver: passed"
