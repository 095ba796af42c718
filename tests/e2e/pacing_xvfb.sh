#!/usr/bin/env bash
# Frame pacing on a real clock: on a bare X server, `--fps 10` shows 9 to 11 frames a second
# (as QZSAVER_FPS=1 reports them), and after the process was stopped for a second
# (SIGSTOP, SIGCONT) the frames it missed are not made up by a burst.
# Arguments: the build folder and the source folder. Exit 77 when Xvfb is missing.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$(dirname "$0")/lib/xvfb.sh"
need_tools Xvfb xdpyinfo

work=$(mktemp -d /tmp/qz-pacing-XXXXXX)
saver=""
cleanup() {
    [ -n "$saver" ] && kill -CONT "$saver" 2>/dev/null && kill "$saver" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $* [$XVFB_NAME]"
    sed 's/^/  qzsaver: /' "$work/stderr.txt"
    exit 1
}

xvfb_start "$work" -screen 0 640x480x24
unset QZSAVER_DISPLAY XSCREENSAVER_WINDOW
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p "$work/win" "$work/scenes"
cp "$source/samples/GOBLET.QZL" "$work/scenes/DEMO.QZL"
printf '%s/\r\n' "$work/scenes" >"$work/win/qz!saver.inf"
# The root window: no pointer or key ends the run while the test waits.
QZSAVER_FPS=1 QZSAVER_WINDIR="$work/win" "$build/qzsaver" --root --fps 10 2>"$work/stderr.txt" &
saver=$!

# The rates reported so far, one a line.
rates() { sed -n 's/^fps: \([0-9.]*\)$/\1/p' "$work/stderr.txt"; }
reported() { [ "$(rates | wc -l)" -ge "$1" ]; }
# True when report number $1 (from 1) is within $2 .. $3 frames a second.
rate_within() {
    local rate
    rate=$(rates | sed -n "$1p")
    awk -v r="$rate" -v lo="$2" -v hi="$3" 'BEGIN { exit !(r != "" && r >= lo && r <= hi) }'
}

# The first second may hold the start; the two after it are steady.
poll 15 reported 3 || fail "fewer than three rate reports within 15 s"
for n in 2 3; do
    rate_within $n 9 11 || fail "second $n: $(rates | sed -n "${n}p") frames, not 9 to 11"
done

kill -STOP "$saver"
sleep 1
stopped_at=$(rates | wc -l)
kill -CONT "$saver"
# The second that held the stop shows fewer frames; neither it nor the two after it more than
# eleven, and the two after it are steady again.
poll 10 reported $((stopped_at + 3)) || fail "no three rate reports after the stop"
for n in $((stopped_at + 1)) $((stopped_at + 2)) $((stopped_at + 3)); do
    rate_within $n 0 11 || fail "report $n, after the stop: $(rates | sed -n "${n}p") frames, a burst"
done
for n in $((stopped_at + 2)) $((stopped_at + 3)); do
    rate_within $n 9 11 || fail "report $n, after the stop: $(rates | sed -n "${n}p") frames, not 9 to 11"
done
echo "pacing_xvfb: passed"
