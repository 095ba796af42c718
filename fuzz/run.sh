#!/usr/bin/env bash
# Fuzzes loadScene for SECONDS (default 60) with the sample scenes as seed corpus. Builds the
# target with clang in build-fuzz/. Exits non-zero on a crash, a hang, a memory blow-up or a
# sanitizer report, and then replays the input that caused it so the report is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON \
    -DQZ_TESTS=OFF -DQZ_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_load_scene

corpus=$(mktemp -d)
artifacts=$(mktemp -d)
trap 'rm -rf "$corpus" "$artifacts"' EXIT
cp samples/*.QZL "$corpus"/

# The scene tables live from one input to the next by design; a leak scan after every input
# would cost more than the fuzzing itself.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$build/fuzz/fuzz_load_scene" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -close_fd_mask=2 -detect_leaks=0 \
    -dict=fuzz/qzl.dict -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?
if [ "$status" -ne 0 ]; then
    for input in "$artifacts"/*; do
        [ -f "$input" ] || continue
        echo "fuzz: failing input $input:"
        od -c "$input" | head -20
        "$build/fuzz/fuzz_load_scene" "$input" || true
    done
    echo "fuzz: FAILED"
    exit 1
fi
echo "fuzz: no failure in $seconds seconds"
