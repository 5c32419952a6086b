#!/usr/bin/env bash
# Builds the game and every test with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# directory of its own and runs the unit tests that way: any invalid memory access, leak or
# undefined behaviour stops the test that caused it. The whole-game tests (ctest label
# "whole-game": the broken-data matrix, the playthrough, the real window and the in-process game
# frames) run the same code as the unit tests for minutes of software rendering, ten times slower
# under the sanitizers; they are left to the normal run (tools/test.sh) unless
# UMBRA_SANITIZE_ALL=1 asks for the whole suite. Leaks that belong to third-party libraries
# (Mesa, X11, ...) are suppressed by tests/asan/lsan.supp, each entry with its reason; our own
# code gets no suppression. Without a display the tests run on a virtual X server.
#
#   tools/sanitize.sh [extra cmake arguments]
#   UMBRA_SANITIZE_BUILD_DIR (default build-sanitize) chooses the build directory;
#   UMBRA_SANITIZE_ALL=1 runs the whole-game tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${UMBRA_SANITIZE_BUILD_DIR:-build-sanitize}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRA_SANITIZE=ON \
    -DUMBRA_BENCH=OFF "$@"
cmake --build "$build"

# The options reach the tests and every child process they start (the game executable).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/asan/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_tests=(ctest --test-dir "$build" --output-on-failure --no-tests=error -j2)
if [ "${UMBRA_SANITIZE_ALL:-0}" != 1 ]; then
    run_tests+=(-LE whole-game)
fi
if [ -z "${DISPLAY:-}" ]; then
    # On the virtual X server the OpenGL driver is Mesa's swrast_dri.so (llvmpipe). Mesa loads it
    # with the first context and unloads it when the display closes, before the leak check at
    # exit: the blocks the driver keeps for the whole process are then reachable from nothing
    # mapped and are reported as leaks whose frames can no longer be named (so no suppression
    # can match them). Preloading the driver keeps it mapped to the end, where its own data
    # still holds those blocks. The sanitizer runtime must otherwise be the first library.
    for driver in "/usr/lib/$(gcc -print-multiarch 2>/dev/null)/dri/swrast_dri.so" \
        /usr/lib64/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
        if [ -f "$driver" ]; then
            export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
            ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
            break
        fi
    done
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${run_tests[@]}"
else
    "${run_tests[@]}"
fi
