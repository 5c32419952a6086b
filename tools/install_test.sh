#!/usr/bin/env bash
# Checks the install and the Debian package of a build, as a player would meet them:
#   1. `cmake --install` into a staging folder (DESTDIR) under an unusual prefix: the files land
#      in the GNUInstallDirs places and the desktop entry is valid;
#   2. the installed executable, started from an unrelated folder that holds a stray assets/,
#      with the player's own settings file, finds the installed data, draws frames with no
#      load-failure line, opens the window the player's file asks for, and ends on Escape with
#      status 0;
#   3. with the installed data folder removed it prints the ERROR line naming every place it
#      looked and ends with status 1;
#   4. `cpack -G DEB` builds the package; `dpkg-deb --info` shows the maintainer, the description
#      and the dependencies found from the linked libraries, `--contents` every installed file.
# The package is not installed. Runs under a virtual X server when there is no display.
#
#   tools/install_test.sh [build directory]      (default: build; the game must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$build"
fi

stage=$(cd "$(mktemp -d /tmp/umbravault-install-XXXXXX)" && pwd -P)
game_pid=""
cleanup() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid"; fi
    rm -rf "$stage"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

echo "== install into a staging folder"
prefix=/opt/umbravault
DESTDIR="$stage/root" cmake --install "$build" --prefix "$prefix" >/dev/null
tree="$stage/root$prefix"
for file in bin/umbravault share/umbravault/assets/settings.ini \
    share/umbravault/assets/shader/HUD.frag share/applications/umbravault.desktop \
    share/icons/hicolor/64x64/apps/umbravault.png share/doc/umbravault/README.md; do
    [ -f "$tree/$file" ] || fail "not installed: $file"
done
[ -x "$tree/bin/umbravault" ] || fail "the installed game is not executable"
diff <(cd assets && find . -type f | sort) <(cd "$tree/share/umbravault/assets" && find . -type f | sort) ||
    fail "the installed data tree differs from assets/"
desktop-file-validate "$tree/share/applications/umbravault.desktop" || fail "invalid desktop entry"
file "$tree/share/icons/hicolor/64x64/apps/umbravault.png" | grep -q "PNG image data, 64 x 64" ||
    fail "the icon is no 64 x 64 PNG"

echo "== the installed game from an unrelated folder"
home="$stage/home"
mkdir -p "$home/assets" "$stage/config/umbravault"
# Were this stray folder used, every shader, scene and texture would fail to load.
printf '[window]\nwidth = 200\nheight = 200\n' >"$home/assets/settings.ini"
printf '[window]\nwidth = 320\nheight = 240\n' >"$stage/config/umbravault/settings.ini"
log="$stage/game.log"
(cd "$home" && exec env HOME="$home" XDG_CONFIG_HOME="$stage/config" ALSOFT_DRIVERS=null \
    "$tree/bin/umbravault" </dev/null >"$log" 2>&1) &
game_pid=$!

window=""
find_window() {
    window=$(xdotool search --all --pid "$game_pid" --name '^Umbravault$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || { kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$log")"; false; }
}
wait_for find_window 120 || fail "no window appeared: $(cat "$log")"
# T prints the camera position from inside a frame: two lines are two frames run. Pressed twice,
# the timer display is as it was.
for lines in 1 2; do
    xdotool key --window "$window" t 2>/dev/null
    wait_for "[ \$(grep -c '^vec3(' '$log') -ge $lines ]" 120 ||
        fail "no position line from frame $lines: $(cat "$log")"
done
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "320x240" ] || fail "window $geometry, not the 320x240 of the player's file"
# The level is drawn: the picture is far from black.
brightness=$(import -window "$window" png:- | convert - -colorspace gray -format '%[fx:mean]' info:)
awk -v b="$brightness" 'BEGIN { exit !(b > 0.02) }' || fail "a black window (mean $brightness)"
xdotool key --window "$window" Escape 2>/dev/null
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$log")"
if grep -Eiq 'error|fail|could|cannot|not available' "$log"; then
    fail "a load-failure line: $(grep -Ei 'error|fail|could|cannot|not available' "$log")"
fi
echo "window $geometry, mean brightness $brightness, exit status 0"

echo "== the installed game without its data"
mv "$tree/share/umbravault/assets" "$stage/moved-assets"
mkdir -p "$stage/empty"
status=0
output=$(cd "$stage/empty" && timeout 60 "$tree/bin/umbravault" </dev/null 2>&1) || status=$?
expected="ERROR: Failed to find the game data. Looked for '$tree/share/umbravault/assets' and \
'$stage/empty/assets'."
[ "$status" -eq 1 ] || fail "exit status $status, not 1: $output"
[ "$(echo "$output" | head -n 1)" = "$expected" ] || fail "unexpected output: $output"
echo "$expected"

echo "== Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/package" >"$stage/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$stage/cpack.log")"
deb=$(ls "$stage"/package/umbravault_*.deb)
info=$(dpkg-deb --info "$deb")
echo "$info" | grep '^ [A-Z][A-Za-z-]*: '
for field in "Package: umbravault" "Maintainer: " "Section: games" "Description: "; do
    echo "$info" | grep -q "^ $field" || fail "no '$field' in the package"
done
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for library in libc6 libstdc++6 libglfw3 libglew libassimp libbullet libfreetype libopenal \
    libsndfile libinireader libopengl0; do
    [[ "$depends" == *"$library"* ]] || fail "$library missing from the dependencies: $depends"
done
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for file in ./usr/bin/umbravault ./usr/share/applications/umbravault.desktop \
    ./usr/share/icons/hicolor/64x64/apps/umbravault.png ./usr/share/doc/umbravault/README.md; do
    echo "$contents" | grep -qx "$file" || fail "not in the package: $file"
done
diff <(cd assets && find . -type f | sed 's|^\.|./usr/share/umbravault/assets|' | sort) \
    <(echo "$contents" | grep '^./usr/share/umbravault/assets/.*[^/]$' | sort) ||
    fail "the packaged data tree differs from assets/"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(echo "$contents" | grep -c '[^/]$') files"
echo "PASS"
