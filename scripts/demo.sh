#!/usr/bin/env bash
# Builds QZ!Saver and runs it on the bundled sample scenes, with a Windows directory of its
# own (so the marker file points at samples/ and nothing of yours is touched).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
windir=$(mktemp -d)
printf '%s/\r\n' "$PWD/samples" > "$windir/qz!saver.inf"
cd samples
QZSAVER_WINDIR="$windir" ../build/qzsaver /s "$@"
