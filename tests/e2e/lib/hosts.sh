# Sourced by the tests that run the saver under a real screen-saver host (after lib/xvfb.sh).
#
#   hosts_begin NAME TOOL…         exits 77 unless every TOOL is installed; makes the folder
#                                  WORK (/tmp/qz-NAME-…) and an exit trap that ends the host
#                                  (pid in HOST) and the savers (pids in SAVERS), stops the
#                                  Xvfb and removes WORK
#   fail MESSAGE…                  reports MESSAGE with the pids and the host's log
#                                  (WORK/host.log), and exits 1
#   hosts_setup WORK BUILD         exits 77 unless the saver has a hosted mode; otherwise makes
#                                  WORK/bin/qzsaver and a home WORK/home whose marker file
#                                  names WORK/scenes/, all readable by the host's user
#   as_user COMMAND…               runs COMMAND as an unprivileged user (hosts will not start
#                                  savers as root) with the few variables a host passes on
#   user_command COMMAND…          the same command line, left in USER_COMMAND
#   savers_of PID                  the qzsaver processes below process PID
#   gone PID                       true once process PID has ended (a zombie counts as ended)
#   shot FILE                      a picture of the whole screen
#   lit FILE GEOMETRY              the share of pixels in GEOMETRY (WxH+X+Y) that are not black
#   ink_centre FILE GEOMETRY [BG]  the centre "X Y" of what is not BG (black, or white) in
#                                  GEOMETRY, relative to it (nothing: "none")
#   edges_white FILE GEOMETRY      true when the outer two pixels of GEOMETRY are (almost) all
#                                  white
#   same FILE FILE GEOMETRY        true when both pictures are equal in GEOMETRY

host_uid=$(id -u)
host_gid=$(id -g)
if [ "$host_uid" -eq 0 ]; then
    host_uid=$(id -u nobody)
    host_gid=$(id -g nobody)
fi

hosts_begin() {
    HOST_NAME=$1
    shift
    need_tools "$@"
    WORK=$(mktemp -d "/tmp/qz-$HOST_NAME-XXXXXX")
    HOST="" SAVERS=""
    trap hosts_cleanup EXIT
}
hosts_cleanup() {
    [ -n "$HOST" ] && kill "$HOST" 2>/dev/null
    for pid in $SAVERS; do kill "$pid" 2>/dev/null; done
    xvfb_stop
    rm -rf "$WORK"
}
fail() {
    echo "FAIL: $* [$XVFB_NAME, $HOST_NAME pid ${HOST:-none}, savers ${SAVERS:-none}]"
    [ -f "$WORK/host.log" ] && sed "s/^/  $HOST_NAME: /" "$WORK/host.log"
    exit 1
}

hosts_setup() {
    local work=$1 build=$2
    need_tools import convert compare setpriv
    mkdir -p "$work/empty"
    # Asked without a display and headless, a saver without hosted mode would just play one
    # frame; one with it prints its usage.
    if ! (cd "$work/empty" && env -u DISPLAY -u XSCREENSAVER_WINDOW QZSAVER_DISPLAY=headless \
        QZSAVER_WINDIR="$work/empty" QZSAVER_MAX_FRAMES=1 timeout 20 "$build/qzsaver" --help \
        2>&1 | grep -q -e '--root'); then
        echo "skipped: this qzsaver has no hosted mode (its --help lists no --root)"
        exit 77
    fi
    # A copy the host's user can run wherever the build folder is.
    mkdir -p "$work/bin" "$work/home/.config/qzsaver" "$work/scenes"
    cp "$build/qzsaver" "$work/bin/qzsaver"
    printf '%s/\r\n' "$work/scenes" >"$work/home/.config/qzsaver/qz!saver.inf"
    cp "$(dirname "${BASH_SOURCE[0]}")/../lsan_x11.supp" "$work/lsan_x11.supp"
    WORK_HOME=$work/home WORK_BIN=$work/bin WORK_SUPP=$work/lsan_x11.supp
    chmod 755 "$work"
    chown -R "$host_uid:$host_gid" "$work/bin" "$work/home" "$work/scenes" "$work/lsan_x11.supp"
}

# Sets USER_COMMAND to COMMAND… as the host's user, so that a subshell can exec it and $! is
# the program itself.
user_command() {
    local environment=(HOME="$WORK_HOME" PATH="$WORK_BIN:/usr/bin:/bin" DISPLAY="$DISPLAY" LANG=C.UTF-8)
    # Sanitizer builds: the font and X libraries keep caches until exit; they are not our leaks.
    [ -n "${ASAN_OPTIONS:-}" ] && environment+=(ASAN_OPTIONS="$ASAN_OPTIONS")
    [ -n "${UBSAN_OPTIONS:-}" ] && environment+=(UBSAN_OPTIONS="$UBSAN_OPTIONS")
    environment+=(LSAN_OPTIONS="suppressions=$WORK_SUPP${LSAN_OPTIONS:+:$LSAN_OPTIONS}")
    USER_COMMAND=(env -i "${environment[@]}" "$@")
    [ "$(id -u)" -eq 0 ] &&
        USER_COMMAND=(setpriv --reuid="$host_uid" --regid="$host_gid" --clear-groups "${USER_COMMAND[@]}")
    return 0
}
as_user() {
    user_command "$@"
    "${USER_COMMAND[@]}"
}

savers_of() {
    local queue=("$1") pid child
    while [ ${#queue[@]} -gt 0 ]; do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
            queue+=("$child")
            [ "$(ps -o comm= -p "$child" 2>/dev/null)" = qzsaver ] && echo "$child"
        done
    done
    return 0
}

gone() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
    [[ "$state" == Z* ]]
}

shot() { import -window root "$1" 2>/dev/null; }

measure() {
    convert "$1" -crop "$2" +repage -colorspace gray "${@:3}" -format '%[fx:mean]' info:
}
lit() { measure "$1" "$2" -threshold 1%; }
white() { measure "$1" "$2" -threshold 97%; }
ink_centre() {
    local box
    # A frame of the background first, so that the trim takes it for the background.
    box=$(convert "$1" -crop "$2" +repage -bordercolor "${3:-black}" -border 1 -fuzz 1% -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 1 ] ||
        { echo none; return; }
    echo "$((BASH_REMATCH[3] - 1 + BASH_REMATCH[1] / 2)) $((BASH_REMATCH[4] - 1 + BASH_REMATCH[2] / 2))"
}
edges_white() {
    local w h x y
    [[ "$2" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    at_least "$(white "$1" "${w}x2+$x+$y")" 0.95 && at_least "$(white "$1" "${w}x2+$x+$((y + h - 2))")" 0.95 &&
        at_least "$(white "$1" "2x$h+$x+$y")" 0.95 && at_least "$(white "$1" "2x$h+$((x + w - 2))+$y")" 0.95
}
same() {
    local pixels
    convert "$1" -crop "$3" +repage "$1.part.png" && convert "$2" -crop "$3" +repage "$2.part.png" &&
        pixels=$(compare -metric AE "$1.part.png" "$2.part.png" null: 2>&1)
    [ "${pixels:-}" = 0 ]
}
# True when $1 is at least $2 (decimals).
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
