#!/usr/bin/env bash
# Fuzzes for SECONDS in all (default 60), split between the two targets: fuzz_load_scene
# (loadScene alone) and fuzz_render_frames (a load, then a few frames on small surfaces with
# odd settings), each with the sample scenes as seed corpus. Builds the targets with clang in
# build-fuzz/. Exits non-zero on a crash, a hang, a memory blow-up or a sanitizer report, and
# then replays the input that caused it so the report is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
targets=(load_scene render_frames)
share=$(( seconds / ${#targets[@]} > 0 ? seconds / ${#targets[@]} : 1 ))

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON \
    -DQZ_TESTS=OFF -DQZ_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The scene tables live from one input to the next by design; a leak scan after every input
# would cost more than the fuzzing itself.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
    binary="$build/fuzz/fuzz_$target"
    corpus="$work/$target-corpus" artifacts="$work/$target-artifacts"
    mkdir -p "$corpus" "$artifacts"
    cp samples/*.QZL "$corpus"/
    if [ "$target" = render_frames ]; then
        # The scenes once more with settings chosen by a last comment line: points and
        # labels on the thin 300 x 7 surface, and shaded planes at 64 x 48 with 16 colours.
        for scene in samples/*.QZL tests/data/render/labels.qzl; do
            name=$(basename "$scene")
            { cat "$scene"; printf 'REM \x0e\x02\x3a\x04'; } >"$corpus/$name.thin"
            { cat "$scene"; printf 'REM \x0a\x02\x6a\x06'; } >"$corpus/$name.shaded"
        done
    fi
    echo "fuzz: $target for $share seconds"
    status=0
    "$binary" "$corpus" -max_total_time="$share" -timeout=10 \
        -rss_limit_mb=2048 -max_len=8192 -close_fd_mask=2 -detect_leaks=0 \
        -dict=fuzz/qzl.dict -artifact_prefix="$artifacts/" -print_final_stats=1 || status=$?
    if [ "$status" -ne 0 ]; then
        for input in "$artifacts"/*; do
            [ -f "$input" ] || continue
            echo "fuzz: $target: failing input $input:"
            od -c "$input" | head -20
            "$binary" "$input" || true
        done
        echo "fuzz: $target FAILED"
        failed=1
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: no failure in $seconds seconds"
