#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it from the folder that holds
# assets/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DUMBRA_TESTS=OFF -DUMBRA_BENCH=OFF
cmake --build build-release --target umbravault
exec build-release/umbravault
