# Sourced by the e2e scripts: a private Xvfb for one test, the environment of the programs run
# on it, and polling with a time limit.
#
#   need_tools TOOL…                 exits 77 (skipped) unless every TOOL is installed.
#   xvfb_start WORK [Xvfb options…]  starts Xvfb on a free display (the server picks it with
#                                    -displayfd), waits until it accepts connections, exports
#                                    DISPLAY and sets XVFB_PID and XVFB_NAME. Exits 1 when the
#                                    server does not come up within 10 seconds.
#   xvfb_stop                        ends that server (call it from the script's EXIT trap).
#   x11_program_env                  readies the environment for the programs under test: no
#                                    QZSAVER_DISPLAY (they take the server's), and the
#                                    sanitizers' leak list told of the X libraries' caches.
#   poll SECONDS COMMAND…            runs COMMAND every 0.1 s until it succeeds; returns 1
#                                    when the time runs out first.
#   child_ends SECONDS PID           waits up to SECONDS for the script's child PID to end;
#                                    returns 1 when it is still running then, else reaps it
#                                    and leaves its exit code in CHILD_STATUS.
#
# Two test runs may share a machine, so nothing here uses a fixed display number or a fixed
# wait, and every failure names the server and display.

XVFB_PID=""
XVFB_NAME="Xvfb (not started)"
XVFB_LOG=/dev/null
CHILD_STATUS=""
XVFB_LSAN_SUPP="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan_x11.supp"

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
    done
}

# Milliseconds of a monotonic-enough clock (bash's own, no process started).
now_ms() {
    local t=${EPOCHREALTIME//[.,]/}
    echo $((t / 1000))
}

poll() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    while :; do
        "$@" && return 0
        [ "$(now_ms)" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

child_ends() {
    poll "$1" eval "! kill -0 $2 2>/dev/null" || return 1
    CHILD_STATUS=0
    wait "$2" || CHILD_STATUS=$?
}

xvfb_alive() { [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; }

xvfb_fail() {
    echo "FAIL: $XVFB_NAME $1; its log:" >&2
    cat "$XVFB_LOG" >&2
    exit 1
}

xvfb_start() {
    local work=$1
    shift
    local displayfile="$work/xvfb.display"
    XVFB_LOG="$work/xvfb.log"
    : >"$displayfile"
    # -noreset: the server must not reset when its last client leaves, which would drop the
    # monitors and settings a test made before starting the program.
    Xvfb -displayfd 3 -noreset -nolisten tcp "$@" 3>"$displayfile" 2>"$XVFB_LOG" &
    XVFB_PID=$!
    XVFB_NAME="Xvfb (pid $XVFB_PID)"
    local deadline=$(($(now_ms) + 10000))
    # The display number comes first; the server counts as up once a client gets an answer.
    until [ -s "$displayfile" ] && xdpyinfo -display ":$(head -n 1 "$displayfile")" >/dev/null 2>&1; do
        xvfb_alive || xvfb_fail "exited before accepting connections"
        [ -s "$displayfile" ] && XVFB_NAME="Xvfb (pid $XVFB_PID) on display :$(head -n 1 "$displayfile")"
        [ "$(now_ms)" -lt "$deadline" ] || xvfb_fail "did not accept connections within 10 s"
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$displayfile")"
    XVFB_NAME="Xvfb (pid $XVFB_PID) on display $DISPLAY"
}

xvfb_stop() {
    [ -n "$XVFB_PID" ] || return 0
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
}

# Sanitizer builds: the font and X libraries keep caches until exit; they are not our leaks.
x11_program_env() {
    unset QZSAVER_DISPLAY
    export LSAN_OPTIONS="suppressions=$XVFB_LSAN_SUPP${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}
