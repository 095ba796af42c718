#!/usr/bin/env bash
# Takes the README's pictures of the configuration dialog (German, English, the input box)
# under Xvfb, with twm for the caption bars when it is installed.
# Usage: scripts/config_screenshots.sh BUILD_DIR  (writes docs/config-*.png)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
docs=$(cd "$(dirname "$0")/../docs" && pwd)
work=$(mktemp -d /tmp/qz-shots-XXXXXX)
pids=()
. "$(dirname "$0")/../tests/e2e/lib/xvfb.sh"
trap 'kill "${pids[@]}" 2>/dev/null || true; xvfb_stop; rm -rf "$work"' EXIT

xvfb_start "$work" -screen 0 640x480x24
unset QZSAVER_DISPLAY
if command -v twm >/dev/null; then
    twm >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.5
fi

window() {
    for _ in $(seq 100); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    echo "no window named $1" >&2
    exit 1
}
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }
shot() { sleep 0.5; import -window root "$docs/$1"; echo "wrote docs/$1"; }

mkdir -p "$work/win" "$work/run"
printf '/home/user/scenes/\r\n' >"$work/win/qz!saver.inf"
(cd "$work/run" && QZSAVER_WINDIR="$work/win" exec "$build/qzsaver" /c) >/dev/null 2>&1 &
pids+=($!)

german=$(window '^Qorvel Bildschirmschoner$')
xdotool mousemove 0 0
shot config-german.png
click "$german" 240 335 # English
english=$(window '^Qorvel Screensaver$')
xdotool mousemove 0 0
shot config-english.png
click "$english" 134 375 # Enter path
window '^Qorvel-Show Screensaver$' >/dev/null
xdotool mousemove 0 0
shot config-input-box.png
