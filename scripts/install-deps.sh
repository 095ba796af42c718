#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running QZ!Saver need.
# Idempotent. Run as root; otherwise it prints the apt-get line to run.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    libfltk1.3-dev libx11-dev libxext-dev libxss-dev libxtst-dev
    libfreetype-dev libfontconfig-dev libpng-dev fonts-liberation
    libgtest-dev libbenchmark-dev libcairo2-dev
    clang libclang-rt-dev
    xvfb xdotool x11-utils imagemagick jq xfwm4 dbus
    xscreensaver xsecurelock x11-xserver-utils desktop-file-utils appstream libxml2-utils dpkg-dev
    emscripten chromium
    # The standalone X saver covers every monitor (RandR monitors).
    libxrandr-dev
    # The Wayland backend: the client library, wayland-scanner and the protocol descriptions.
    libwayland-dev wayland-protocols plasma-wayland-protocols
    # The Wayland tests: a headless sway with its bar, screenshots, keys, idle, a compositor
    # without layer shell, and XWayland.
    sway grim wtype swayidle weston xwayland
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: run as root, or run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
