#!/usr/bin/env bash
# Builds QZ!Saver and runs it on the bundled sample scenes, with a Windows directory of its
# own (so the marker file points at samples/ and nothing of yours is touched).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the saver: the tests and benchmarks need packages the demo does not install
# (`bash scripts/install-deps.sh --test`). A build folder configured before keeps its options.
if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build >/dev/null
else
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQZ_TESTS=OFF -DQZ_BENCH=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target qzsaver
windir=$(mktemp -d)
printf '%s/\r\n' "$PWD/samples" > "$windir/qz!saver.inf"
cd samples
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QZSAVER_DISPLAY:-}" ]; then
    # No desktop: play 30 virtual seconds headless and keep the frames as pictures.
    frames=$(mktemp -d)
    echo "demo: no DISPLAY or WAYLAND_DISPLAY; playing headless, frames go to $frames"
    QZSAVER_DISPLAY=headless QZSAVER_WINDIR="$windir" QZSAVER_MAX_FRAMES=${QZSAVER_MAX_FRAMES:-1500} \
        QZSAVER_CAPTURE="$frames" ../build/qzsaver /s "$@"
    echo "demo: $(ls "$frames" | wc -l) frames in $frames"
else
    QZSAVER_WINDIR="$windir" ../build/qzsaver /s "$@"
fi
