#!/usr/bin/env bash
# fuzz/run.sh SECONDS [JOBS]: fuzzes for SECONDS (default 60) with JOBS workers per target
# (default 1), all at the same time, each worker pinned to a core of its own:
#   load_scene     loadScene alone
#   render_frames  a load, then a few frames on small surfaces with odd settings, each frame
#                  drawn on one thread and in bands and compared; a scene counted at more
#                  than 2000 points and elements is left to load_scene
#   text_files     the parameter file, the marker file and win.ini, damaged
# Seeds: fuzz/seeds/, the sample scenes, the test scenes, and the corpus kept from earlier runs
# in $QZ_FUZZ_CORPUS (default ~/.cache/qzsaver-fuzz, outside the repository), into which the
# new inputs are merged at the end. The cores are the last ones the shell may use, or the list
# in $QZ_FUZZ_CORES ("3,4,5"). Prints inputs per second per worker and coverage per target.
# Builds the targets with clang in build-fuzz/. Exits non-zero on a crash, a hang, a memory
# blow-up, a sanitizer report or a broken invariant, and then replays the input that caused it
# so the report is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
seconds=${1:-60}
perTarget=${2:-1}
build=$repo/build-fuzz
targets=(render_frames load_scene text_files)
kept=${QZ_FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/qzsaver-fuzz}

# The cores: QZ_FUZZ_CORES, else the last ones of the shell's affinity list.
workers=$(( perTarget * ${#targets[@]} ))
if [ -n "${QZ_FUZZ_CORES:-}" ]; then
    IFS=, read -r -a cores <<<"$QZ_FUZZ_CORES"
else
    mapfile -t cores < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")' |
        tail -n "$workers")
fi
if [ "${#cores[@]}" -lt "$workers" ]; then
    echo "fuzz: $workers workers need $workers cores, ${#cores[@]} given" >&2
    exit 2
fi

build_jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON \
    -DQZ_TESTS=OFF -DQZ_BENCH=OFF >/dev/null
cmake --build "$build" -j"$build_jobs" --target "${targets[@]/#/fuzz_}"

# Scratch files on a RAM disk when there is one: the targets write a file or more per input.
scratch=/tmp
[ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/qzfuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# The seeds of each target.
seeds() {
    local target=$1 dir=$work/$1-seeds
    mkdir -p "$dir"
    if [ "$target" = text_files ]; then
        cp fuzz/seeds/text_files/* tests/data/render/labels_ini.dat "$dir"/
        return
    fi
    cp fuzz/seeds/scenes/* samples/*.QZL tests/data/render/*.qzl tests/data/saver/*.qzl "$dir"/
    if [ "$target" = render_frames ]; then
        # The scenes once more with settings chosen by a last comment line: points and
        # labels on the thin 300 x 7 surface, and shaded planes at 64 x 48 with 16 colours.
        for scene in samples/*.QZL tests/data/render/labels.qzl; do
            name=$(basename "$scene")
            { cat "$scene"; printf 'REM \x0e\x02\x3a\x04'; } >"$dir/$name.thin"
            { cat "$scene"; printf 'REM \x0a\x02\x6a\x06'; } >"$dir/$name.shaded"
        done
    fi
}

dictionary() {
    [ "$1" = text_files ] && echo "$repo/fuzz/text.dict" || echo "$repo/fuzz/qzl.dict"
}

# The scene tables live from one input to the next by design; a leak scan after every input
# would cost more than the fuzzing itself.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "fuzz: ${#targets[@]} targets x $perTarget workers for $seconds s on cores ${cores[*]:0:$workers}" \
    "(load before: $(cut -d' ' -f1-3 /proc/loadavg))"
pids=() names=()
w=0
for target in "${targets[@]}"; do
    seeds "$target"
    mkdir -p "$work/$target-new" "$work/$target-artifacts" "$kept/$target"
    for ((k = 0; k < perTarget; ++k)); do
        # Run from the scratch folder: the text target must not find a parameter file in the
        # current directory.
        (cd "$work" && exec taskset -c "${cores[$w]}" "$build/fuzz/fuzz_$target" \
            "$work/$target-new" "$kept/$target" "$work/$target-seeds" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
            -close_fd_mask=3 -detect_leaks=0 -reload=1 -dict="$(dictionary "$target")" \
            -artifact_prefix="$work/$target-artifacts/" -print_final_stats=1 \
            >"$work/$target-$k.log" 2>&1) &
        pids+=($!) names+=("$target-$k")
        w=$((w + 1))
    done
done

failed=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { echo "fuzz: ${names[$i]} stopped with a finding"; failed=1; }
done
echo "fuzz: load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Per worker: inputs and inputs per second; per target: coverage edges and features.
for target in "${targets[@]}"; do
    total=0
    for ((k = 0; k < perTarget; ++k)); do
        log=$work/$target-$k.log
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
        echo "fuzz: $target worker $k: ${runs:-?} inputs, ${rate:-?} inputs/s"
        total=$(( total + ${runs:-0} ))
    done
    cov=$(grep -ho 'cov: [0-9]* ft: [0-9]*' "$work/$target"-*.log | sort -t' ' -k2n | tail -1)
    echo "fuzz: $target: $total inputs in all, ${cov:-no coverage line}"
done

if [ "$failed" -ne 0 ]; then
    for target in "${targets[@]}"; do
        for input in "$work/$target-artifacts"/*; do
            [ -f "$input" ] || continue
            echo "fuzz: $target: failing input $input:"
            od -c "$input" | head -20
            # Up to 100 times: a frame that differs only when the threads take the bands in
            # another order may need several runs to show again.
            (cd "$work" && "$build/fuzz/fuzz_$target" -runs=100 "$input" 2>&1 |
                grep -v '^INFO:' | head -60) || true
            cp "$input" "$kept/" && echo "fuzz: kept as $kept/$(basename "$input")"
        done
    done
    echo "fuzz: FAILED"
    exit 1
fi

# The new inputs that add coverage join the kept corpus, the targets at the same time.
w=0
for target in "${targets[@]}"; do
    (cd "$work" && taskset -c "${cores[$w]}" "$build/fuzz/fuzz_$target" -merge=1 \
        "$kept/$target" "$work/$target-new" -close_fd_mask=3 -timeout=10 -rss_limit_mb=2048 \
        2>&1 | sed -n "s|^MERGE-OUTER: \(.*new files.*\)|fuzz: $target, kept corpus: \1|p") &
    w=$((w + perTarget))
done
wait
echo "fuzz: no failure in $seconds seconds"
