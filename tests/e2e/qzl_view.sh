#!/usr/bin/env bash
# qzl view under Xvfb, driven with xdotool: pause, step frames, drag, wheel; the drawing area
# must equal qzl render of the same frame and view values, pixel for pixel. With --watch an
# edit of the file is picked up within a second, keeping the frame and the view, and a file
# that fails keeps the last good scene with the reason.
# Usage: qzl_view.sh BUILD_DIR [SOURCE_DIR]. Exit 77 (skipped) without Xvfb, xdotool or import.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
. "$(dirname "$0")/lib/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import compare

work=$(mktemp -d /tmp/qz-view-xvfb-XXXXXX)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $* [$XVFB_NAME]" >&2
    for log in state.log app.log; do [ -f "$work/$log" ] && { echo "$log:"; cat "$work/$log"; } >&2; done
    exit 1
}

xvfb_start "$work" -screen 0 1024x768x24
x11_program_env

cp "$source_dir/tests/data/saver/cube.qzl" "$work/scene.qzl"
cd "$work"
"$build/qzl" view scene.qzl --watch --size 320x240 >state.log 2>app.log &
app_pid=$!

shown() { xdotool search --onlyvisible --name '^qzl view: scene.qzl$' 2>/dev/null | head -n 1 | grep .; }
win=$(poll 10 shown) || fail "no viewer window"
# The last state line the viewer printed, once it has stopped changing.
settled() {
    local last
    last=$(tail -n 1 state.log)
    sleep 0.3
    [ "$last" = "$(tail -n 1 state.log)" ]
}
field() { grep '^frame=' state.log | tail -n 1 | sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }

xdotool key --window "$win" space 2>/dev/null
xdotool key --window "$win" Right Right Right Left 2>/dev/null
xdotool mousemove --sync --window "$win" 100 100 mousedown 1 \
    mousemove --sync --window "$win" 130 110 mousemove --sync --window "$win" 160 140 mouseup 1
xdotool click 5 click 5 click 4 2>/dev/null
poll 5 settled || fail "the viewer kept changing"
frame=$(field frame) view=$(field view) flags=$(field flags)
[ "$view" != saver ] || fail "the drag and the wheel did not take the author's view"

# The drawing area against qzl render of the same values.
shot() { import -window "$win" -crop 320x240+0+0 +repage "$1"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
shot shot.png
"$build/qzl" render scene.qzl --size 320x240 --frame "$frame" --view "$view" --flags "$flags" \
    -o ref.png || fail "qzl render failed"
same shot.png ref.png || fail "frame $frame with view $view differs from qzl render"

# An edit is picked up within a second; the frame and the view stay.
start=$(now_ms)
sed 's/,200,/,90,/g' scene.qzl >scene.new && mv scene.new scene.qzl
poll 1 grep -q '^reloaded: no findings' state.log || fail "no reload within a second"
echo "reloaded after $(($(now_ms) - start)) ms"
poll 5 settled || fail "the viewer kept changing after the reload"
[ "$(field frame)" = "$frame" ] && [ "$(field view)" = "$view" ] || fail "the reload lost the frame or the view"
shot edited.png
"$build/qzl" render scene.qzl --size 320x240 --frame "$frame" --view "$view" --flags "$flags" \
    -o ref-edited.png
same edited.png ref-edited.png || fail "the reloaded scene differs from qzl render"
same edited.png shot.png && fail "the edit changed nothing on screen"

# A file that fails: the last good scene stays, with the reason.
printf 'BEGINOBJECT,X\r\nBEGINPLOT\r\nA,0,0,0\r\nB,1,1,1\r\nENDPLOT\r\n=ALPHA ROTATE,0,360,0\r\nENDOBJECT\r\n' >scene.new
mv scene.new scene.qzl
poll 2 grep -q '^reload failed, showing the last good scene: the load fails: division by zero' state.log ||
    fail "no failed reload reported"
sleep 0.3
shot failed.png
same failed.png edited.png || fail "a failed reload did not keep the last good scene"

xdotool key --window "$win" q 2>/dev/null || true # the window may be gone before xdotool is done
child_ends 5 "$app_pid" || fail "q did not end the viewer"
app_pid=""
[ "$CHILD_STATUS" -eq 0 ] || fail "the viewer exited with an error"
# It writes nothing: the folder holds only what the test made.
leftover=$(ls | grep -v -e '^scene.qzl$' -e '\.png$' -e '\.log$' -e '^xvfb' || true)
[ -z "$leftover" ] || fail "the viewer left files: $leftover"
echo "ok: frame $frame, view $view"
