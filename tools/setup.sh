#!/usr/bin/env bash
# Installs every Debian package needed to build, run, test and regenerate Umbravault.
# Idempotent: when everything is already present it only checks and returns.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config git python3 clang libclang-rt-14-dev clang-format
    # libraries the game links
    libglfw3-dev libglew-dev libgl-dev libassimp-dev libbullet-dev libfreetype-dev libinih-dev
    libglm-dev libopenal-dev libsndfile1-dev libpng-dev
    # run-time pieces: software OpenGL, a virtual display, key injection, window grabs
    libgl1-mesa-dri xvfb xauth xdotool imagemagick
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # the Debian package and its checks (cpack's dependency search, the desktop entry, the
    # software-centre listing, the manual page, Debian's package checker)
    dpkg-dev file desktop-file-utils appstream man-db lintian
    # asset generators
    sox libsox-fmt-mp3 fonts-liberation2
    # the level files opened and saved in the real Blender, headless (tests/blender; about 150
    # packages, 15 s to install from a warm mirror)
    blender
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
