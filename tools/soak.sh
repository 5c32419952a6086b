#!/usr/bin/env bash
# Soak run: the real game under a virtual X server with random play input for a number of
# minutes (default 20), watched from outside for crashes, OpenGL errors, memory growth and frame
# time drift (tools/soak_driver.py). Not part of tools/test.sh.
#
#   tools/soak.sh [minutes]
#
# UMBRA_SOAK_BUILD_DIR (default build-soak) is where the game is built; UMBRA_SOAK_SEED fixes the
# random input. Runs from the repository root, so the game reads this checkout's assets/.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-20}
build=${UMBRA_SOAK_BUILD_DIR:-build-soak}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRA_TESTS=OFF \
    -DUMBRA_BENCH=OFF > /dev/null
cmake --build "$build" --target umbravault
# Mesa's llvmpipe rasterizes on worker threads by default. It then keeps the command data of each
# finished scene until that scene is reused, and makes another scene whenever the workers fall
# behind; every change of fragment state costs a scene tens of kilobytes, and the text overlay
# binds one texture per glyph, several hundred per frame. Resident memory then climbs in steps
# towards the driver's bound (about 230 MB after ten minutes here), with nothing of ours
# growing. With LP_NUM_THREADS=0 each scene is rasterized and released as soon as it is flushed,
# so the resident memory measures the game. Set LP_NUM_THREADS to run the threaded driver.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
driver=(python3 tools/soak_driver.py --executable "$build/umbravault" --cwd "$PWD"
        --minutes "$minutes")
if [ -n "${UMBRA_SOAK_SEED:-}" ]; then driver+=(--seed "$UMBRA_SOAK_SEED"); fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${driver[@]}"
else
    exec "${driver[@]}"
fi
