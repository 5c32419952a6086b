#!/usr/bin/env bash
# Builds one libFuzzer target with clang (coverage feedback, AddressSanitizer and
# UndefinedBehaviorSanitizer, build directory build-fuzz) and runs it for a number of seconds.
#
#   tools/fuzz.sh <target> <seconds> [libFuzzer options...]
#   targets: dds, settings, adjacency, scene, sound, font, ghost, level (tests/fuzz/<target>.cpp)
#
# The run starts from the committed seeds in tests/fuzz/corpus/<target>/ (the scene target also
# from the FBX files in tests/fixtures/ and assets/scenes/), mutates with tests/fuzz/<target>.dict
# when there is one, and keeps the inputs it finds in build-fuzz/corpus/<target>/, so the
# committed corpus stays small. A crashing input is written to build-fuzz/crashes/<target>/ and
# the script fails with the fuzzer's status. Without a display
# the run gets a virtual X server (the scene target draws into a hidden window). The run has a
# settings folder of its own (XDG_CONFIG_HOME and XDG_DATA_HOME in a fresh temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ $# -lt 2 ]; then
    echo "usage: tools/fuzz.sh <dds|settings|adjacency|scene|sound|font|ghost|level> <seconds> [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
if [ ! -f "tests/fuzz/$target.cpp" ]; then
    echo "tools/fuzz.sh: no fuzz target '$target' (tests/fuzz/$target.cpp)" >&2
    exit 2
fi

build=${UMBRA_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUMBRA_FUZZ=ON \
    -DUMBRA_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "fuzz_$target"

# Absolute paths: the settings and scene targets work in a scratch directory of their own.
seeds=("$root/tests/fuzz/corpus/$target")
limits=()
if [ -f "tests/fuzz/$target.dict" ]; then
    limits+=(-dict="$root/tests/fuzz/$target.dict")
fi
if [ "$target" = scene ]; then
    # An import takes a good fraction of a second under the sanitizers; mutating the small
    # fixtures (the level's scenes are cut to this length) keeps the runs coming.
    limits+=(-max_len=20000)
    seeds+=("$root/tests/fixtures")
    if [ -d assets/scenes ]; then
        seeds+=("$root/assets/scenes")
    fi
fi
build=$(cd "$build" && pwd)
corpus="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$corpus" "$crashes" "${seeds[0]}"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
# The scene target feeds Assimp malformed files on purpose: the library's own leak on its parser's
# throw path is suppressed there (tests/asan/lsan-malformed-scenes.supp), nowhere else.
suppressions=$root/tests/asan/lsan.supp
if [ "$target" = scene ]; then
    suppressions=$root/tests/asan/lsan-malformed-scenes.supp
fi
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# A settings folder of its own: no target reads the settings of whoever runs it.
settings=$(mktemp -d /tmp/umbra-fuzz-config-XXXXXX)
trap 'rm -rf "$settings"' EXIT
export XDG_CONFIG_HOME="$settings/config" XDG_DATA_HOME="$settings/data"

# -close_fd_mask=1: the loaders' console lines would drown the fuzzer's own output.
run=("$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072
     -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$crashes/" "${limits[@]}" "$@" "$corpus" "${seeds[@]}")
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 640x480x24 -noreset" "${run[@]}")
fi
# LeakSanitizer's own tracer now and then crashes while it stops the process's threads (the
# rasteriser's among them) for a leak check: "Tracer caught signal 11 ... LeakSanitizer has
# encountered a fatal error", a fault of the checker, not a finding (seen in about a third of the
# scene target's runs here). Such a run goes again, up to four runs in all; any other failure
# ends the script at once.
log="$settings/fuzz.log"
for attempt in 1 2 3 4; do
    status=0
    "${run[@]}" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ]; then exit 0; fi
    if [ "$attempt" -lt 4 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
        grep -q "Tracer caught signal" "$log"; then
        echo "LeakSanitizer's tracer crashed (not a finding); running the target again."
        continue
    fi
    exit "$status"
done
