#!/usr/bin/env bash
# Draws the README's pictures of the sample scenes (docs/pictures/*.png) with qzl render.
# usage: bash scripts/pictures.sh [BUILD_FOLDER]   (default: build, built if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -x "$build/qzl" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)" --target qzl
fi
out=docs/pictures
picture() {
    local name=$1
    shift
    "$build/qzl" render "$@" --size 400x300 -o "$out/$name.png" 2>/dev/null
    echo "$out/$name.png"
}
picture house samples/HOUSE.QZL --frame 30
picture goblet samples/GOBLET.QZL --frame 30
picture goblet-palette samples/GOBLET.QZL --frame 30 --colours 256
picture logo samples/LOGO.QZL --frame 30
picture copies samples/COPIES.QZL --frame 45
picture globe samples/GLOBE.QZL --frame 45
# Labels are drawn only with settings bit 0x200, which this parameter file sets.
picture orion samples/ORION.QZL --frame 80 --settings "$out/labels_ini.dat"
