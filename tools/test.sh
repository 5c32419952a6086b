#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Without a display the tests
# run on a virtual X server (Mesa's software OpenGL).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
build=${UMBRA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
run_tests=(ctest --test-dir "$build" --output-on-failure --no-tests=error -j2)
# -noreset: by default the X server resets whenever its last client leaves, and a test connecting
# during that reset (ctest runs two at a time) is refused; it also makes every connection slow.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${run_tests[@]}"
else
    "${run_tests[@]}"
fi
