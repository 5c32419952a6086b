#!/usr/bin/env bash
# Makes the README's picture of the game: starts the real game from the repository root (on a
# virtual X server when there is no display), lets the player land at the spawn, turns the view,
# lets a few more frames pass and grabs the window with ImageMagick's import.
#
# Usage: tools/screenshot.sh [output, default docs/screenshot.png]
# Environment: UMBRA_BUILD_DIR (default build; the game is built there if missing),
#              SCREENSHOT_TURN  (mouse pixels to turn right before the shot, default -450: left),
#              SCREENSHOT_PITCH (mouse pixels to look down, default 30).
#
# The game runs with a settings folder of its own: the shipped settings, but the full picture
# (dynamic resolution off), however slowly this machine draws it.
#
# Software OpenGL can take seconds per frame, so the script counts frames instead of waiting
# for time: the game answers every T with a position line at the start of its next frame.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

build=${UMBRA_BUILD_DIR:-build}
output=${1:-docs/screenshot.png}
turn=${SCREENSHOT_TURN:--450}
pitch=${SCREENSHOT_PITCH:-30}
game="$build/umbravault"
if [ ! -x "$game" ]; then
    cmake -S . -B "$build" -G Ninja
    cmake --build "$build" --target umbravault
fi
mkdir -p "$(dirname "$output")"

log=$(mktemp)
# A settings folder of its own: the picture never shows the settings of whoever runs the script.
settings=$(mktemp -d)
mkdir -p "$settings/config/umbravault"
printf '[graphics]\ndynamic_resolution = false\n' >"$settings/config/umbravault/settings.ini"
XDG_CONFIG_HOME="$settings/config" XDG_DATA_HOME="$settings/data" ALSOFT_DRIVERS=null \
    "$game" >"$log" 2>&1 &
game_pid=$!
cleanup() {
    kill "$game_pid" 2>/dev/null || true
    rm -rf "$log" "$settings"
}
trap cleanup EXIT

window=""
for _ in $(seq 1 240); do
    window=$(xdotool search --all --pid "$game_pid" --name '^Umbravault$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || { cat "$log"; echo "the game ended early" >&2; exit 1; }
    sleep 0.5
done
[ -n "$window" ] || { echo "no game window appeared" >&2; exit 1; }

positions() { grep -c '^vec3(' "$log" || true; }

# Presses T and waits for the line it prints, up to five minutes.
presses=0
next_frame() {
    local before
    before=$(positions)
    xdotool key --window "$window" t
    presses=$((presses + 1))
    for _ in $(seq 1 3000); do
        [ "$(positions)" -gt "$before" ] && return 0
        kill -0 "$game_pid" 2>/dev/null || { echo "the game ended" >&2; exit 1; }
        sleep 0.1
    done
    echo "the game stopped answering" >&2
    exit 1
}

for _ in 1 2 3 4 5 6; do next_frame; done  # fall to the floor of the spawn hall

# The game keeps the pointer in its window and re-centres it whenever it reads a motion, so a
# long turn is made of short moves, one per frame.
remaining=$turn
dy=$pitch
while [ "$remaining" -ne 0 ]; do
    step=$remaining
    [ "$step" -gt 250 ] && step=250
    [ "$step" -lt -250 ] && step=-250
    xdotool mousemove_relative -- "$step" "$dy"
    remaining=$((remaining - step))
    dy=0
    next_frame
done
for _ in 1 2 3 4; do next_frame; done

# The window shows the frame before the one that printed the last line, which has seen one T
# less: make that an even number, so the timer is on as it was at the start.
[ $((presses % 2)) -eq 0 ] && next_frame
import -window "$window" "$output"
xdotool key --window "$window" Escape
wait "$game_pid"
trap - EXIT
rm -rf "$log" "$settings"
echo "wrote $output"
