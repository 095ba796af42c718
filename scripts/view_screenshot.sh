#!/usr/bin/env bash
# Takes the README's picture of qzl view under Xvfb: HOUSE.QZL with one colour written out of
# range, so that the status bar shows a finding, paused at frame 40.
# Usage: scripts/view_screenshot.sh BUILD_DIR  (writes docs/qzl-view.png)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/qz-view-shot-XXXXXX)
viewer=""
. "$source_dir/tests/e2e/lib/xvfb.sh"
trap '[ -n "$viewer" ] && kill "$viewer" 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT

xvfb_start "$work" -screen 0 800x600x24
unset QZSAVER_DISPLAY
sed 's/^front,200,180,150/front,300,180,150/' "$source_dir/samples/HOUSE.QZL" >"$work/HOUSE.QZL"
cd "$work"
"$build/qzl" view HOUSE.QZL --size 560x360 >state.log 2>/dev/null &
viewer=$!
shown() { xdotool search --onlyvisible --name '^qzl view: HOUSE.QZL$' 2>/dev/null | head -n 1 | grep .; }
win=$(poll 10 shown)
poll 10 grep -q '^frame=40 ' state.log
xdotool key --window "$win" space 2>/dev/null
sleep 0.5
import -window "$win" "$source_dir/docs/qzl-view.png"
echo "wrote docs/qzl-view.png ($(grep '^frame=' state.log | tail -n 1))"
