#!/usr/bin/env bash
# Installs the Debian packages QZ!Saver needs. Idempotent.
#   bash scripts/install-deps.sh          what building and running the saver needs (the demo)
#   bash scripts/install-deps.sh --test   that and everything the tests, benchmarks, the page
#                                         test and CI need
# As root it runs apt-get itself; otherwise through sudo, saying so first.
set -euo pipefail

# Building and running the saver and qzl.
packages=(
    build-essential cmake pkg-config
    libfltk1.3-dev libx11-dev libxext-dev
    libfreetype-dev libfontconfig-dev libpng-dev fonts-liberation
    libxrandr-dev # the standalone X saver covers every monitor (RandR monitors)
    # The Wayland backend: the client library, wayland-scanner and the protocol descriptions.
    libwayland-dev wayland-protocols plasma-wayland-protocols
)

# The tests, benchmarks, sanitizer and fuzz builds, the page test and the packaging test.
# Add a package for a test here, one commented line each.
test_packages=(
    git
    libgtest-dev libbenchmark-dev libcairo2-dev
    libxss-dev libxtst-dev
    clang libclang-rt-dev
    xvfb xdotool x11-utils imagemagick jq xfwm4 dbus
    xscreensaver xsecurelock x11-xserver-utils desktop-file-utils appstream libxml2-utils dpkg-dev
    emscripten chromium
    lintian # the packaging test checks the .deb
    # The Wayland tests: a headless sway with its bar, screenshots, keys, idle, a compositor
    # without layer shell, and XWayland.
    sway grim wtype swayidle weston xwayland
)

case "${1:-}" in
"") ;;
--test) packages+=("${test_packages[@]}") ;;
*)
    echo "usage: bash scripts/install-deps.sh [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: not root and no sudo; as root, run:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
    echo "install-deps: not root, so through sudo:"
    echo "  sudo apt-get update -qq"
    echo "  sudo apt-get install -y -qq ${missing[*]}"
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
