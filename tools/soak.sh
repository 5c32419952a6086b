#!/usr/bin/env bash
# Soak run: the real game under a virtual X server with random play input for a number of
# minutes (default 20), watched from outside for crashes, OpenGL errors, a rising memory trend
# and frames getting slower (tools/soak_driver.py, tools/soak_verdict.py). The game runs with a
# home of its own and dynamic resolution off, so a slowdown shows as slower frames. Not part of
# tools/test.sh.
#
#   tools/soak.sh [minutes]
#   LP_NUM_THREADS=0 tools/soak.sh 20     the same without the driver's rasterizer threads
#
# UMBRA_SOAK_BUILD_DIR (default build-soak) is where the game is built; UMBRA_SOAK_SEED fixes the
# random input. The game reads this checkout's assets/ (linked from its own play folder).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-20}
build=${UMBRA_SOAK_BUILD_DIR:-build-soak}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRA_TESTS=OFF \
    -DUMBRA_BENCH=OFF > /dev/null
cmake --build "$build" --target umbravault
# Mesa's llvmpipe rasterizes on worker threads (one per core) unless LP_NUM_THREADS says
# otherwise; the soak runs the driver as players get it, so the variable is left as the caller
# sets it (LP_NUM_THREADS=0 runs every scene on the game's own thread).
driver=(python3 tools/soak_driver.py --executable "$build/umbravault" --cwd "$PWD"
        --minutes "$minutes")
if [ -n "${UMBRA_SOAK_SEED:-}" ]; then driver+=(--seed "$UMBRA_SOAK_SEED"); fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${driver[@]}"
else
    exec "${driver[@]}"
fi
