#!/usr/bin/env bash
# Builds the game and every test with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# directory of its own and runs the whole test suite that way: any invalid memory access, leak or
# undefined behaviour stops the test that caused it. Leaks that belong to third-party libraries
# (Mesa, X11, ...) are suppressed by tests/asan/lsan.supp, each entry with its reason; our own
# code gets no suppression. Without a display the tests run on a virtual X server.
#
#   tools/sanitize.sh [extra cmake arguments]
#   UMBRA_SANITIZE_BUILD_DIR (default build-sanitize) chooses the build directory.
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

run_tests=(ctest --test-dir "$build" --output-on-failure -j2)
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run_tests[@]}"
else
    "${run_tests[@]}"
fi
