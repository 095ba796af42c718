#!/usr/bin/env bash
# The page in headless Chromium against the native renderer. Builds the WebAssembly module
# with Emscripten (the native build in BUILD gives the glyph tool and `qzl`), serves web/
# from 127.0.0.1 and runs drive.js. Usage: run.sh BUILD [--screenshot FILE]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "$1")
shift
export NODE_PATH=/usr/share/nodejs

cmake -S web -B "$build/wasm" \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DQZ_GLYPH_TOOL="$build/qzglyphs" -DQZ_WEB_OUT="$PWD/web" >/dev/null
cmake --build "$build/wasm" -j"$(nproc)"
echo "module: $(stat -c %s web/qzsaver.wasm) bytes qzsaver.wasm, $(stat -c %s web/qzsaver.js) bytes qzsaver.js"

scenes=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$scenes"
}
trap cleanup EXIT
python3 tests/web/make_scenes.py "$scenes"

# The core for Node.js reads every number as the native build does.
node tests/web/numbers.js "$build/qzl" "$build/wasm/scene_numbers.js" samples/*.QZL \
    tests/data/render/*.qzl tests/data/saver/*.qzl "$scenes"/*.QZL

# A free port, then a static server on it for web/.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory web >/dev/null 2>&1 &
server=$!
python3 - "$port" <<'WAIT'
import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/index.html", timeout=1)
        break
    except OSError:
        time.sleep(0.1)
WAIT

# A browser that stops answering must not hold CI up.
timeout 600 node tests/web/drive.js "http://127.0.0.1:$port/index.html" "$build/qzl" web/samples tests/data \
    "$scenes" "$@"
