#!/usr/bin/env bash
# Checks the install and the Debian package of a build, as a player would meet them (after the
# tests of tools/package_docs.py, which makes the manual page, changelog and listing):
#   1. `cmake --install` into a staging folder (DESTDIR) under an unusual prefix: the files land
#      in the GNUInstallDirs places; the desktop entry and the AppStream listing are valid and
#      name the same id; the manual page formats without a warning and lists every control and
#      setting of the README; the changelog parses as Debian's, at the package's version;
#   2. the installed executable, started from an unrelated folder that holds a stray assets/,
#      with the player's own settings file, finds the installed data, draws frames with no
#      load-failure line, opens the window the player's file asks for, and ends on Escape with
#      status 0;
#   3. with the installed data folder removed it prints the ERROR line naming every place it
#      looked and ends with status 1;
#   4. `cpack -G DEB` builds the package; `dpkg-deb --info` shows the maintainer, the description
#      (lines within 80 columns) and the dependencies found from the linked libraries,
#      `--contents` every installed file with the game in /usr/games; lintian reports no error
#      and no warning;
#   5. the game unpacked from the package, without its data, names the data folder beside
#      /usr/games in its failure line, so the path it computes fits the games folder too.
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

echo "== the package documents' generator"
python3 tools/test_package_docs.py 2>&1 || fail "tools/test_package_docs.py"

echo "== install into a staging folder"
prefix=/opt/umbravault
DESTDIR="$stage/root" cmake --install "$build" --prefix "$prefix" >/dev/null
tree="$stage/root$prefix"
app_id=org.example.umbravault
desktop=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
manpage=share/man/man6/umbravault.6.gz
for file in bin/umbravault share/umbravault/assets/settings.ini \
    share/umbravault/assets/shader/HUD.frag $desktop $metainfo $manpage \
    share/icons/hicolor/64x64/apps/umbravault.png share/doc/umbravault/README.md \
    share/doc/umbravault/copyright share/doc/umbravault/changelog.gz; do
    [ -f "$tree/$file" ] || fail "not installed: $file"
done
[ -x "$tree/bin/umbravault" ] || fail "the installed game is not executable"
diff <(cd assets && find . -type f | sort) <(cd "$tree/share/umbravault/assets" && find . -type f | sort) ||
    fail "the installed data tree differs from assets/"
desktop-file-validate "$tree/$desktop" || fail "invalid desktop entry"
file "$tree/share/icons/hicolor/64x64/apps/umbravault.png" | grep -q "PNG image data, 64 x 64" ||
    fail "the icon is no 64 x 64 PNG"
icon=$(sed -n 's/^Icon=//p' "$tree/$desktop")
[ -f "$tree/share/icons/hicolor/64x64/apps/$icon.png" ] || fail "no icon file for Icon=$icon"

echo "== software-centre listing"
# --no-net: the listing's home page and screenshot addresses are not fetched.
appstreamcli validate --no-net --pedantic "$tree/$metainfo" || fail "invalid AppStream listing"
grep -q "<id>$app_id</id>" "$tree/$metainfo" || fail "the listing's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$tree/$metainfo" ||
    fail "the listing does not launch $app_id.desktop"

echo "== manual page"
page="$stage/umbravault.6.txt"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$tree/$manpage" >"$page" 2>"$stage/man.err"
[ ! -s "$stage/man.err" ] || fail "man warns: $(cat "$stage/man.err")"
# Every first cell of the README's Controls tables and every settings key is on the page. A key
# the page breaks across lines is still found: the page is searched with its spacing folded.
flat=$(tr -s ' \n' ' ' <"$page")
# readme_cells <section> <column> [cells]: that column of the body rows of the tables below the
# README heading <section> (only tables of that many cells when given).
readme_cells() {
    awk -v title="$1" -v column="$2" -v cells="${3:-0}" '
        function flush() { if (pending != "") print pending; pending = "" }
        /^#+ / { flush(); level = length($1); name = substr($0, level + 2)
                 if (name == title) { inside = 1; depth = level; next }
                 if (inside && level <= depth) inside = 0 }
        inside && /^\|/ {
            if ($0 ~ /^\|[-: |]+\|$/) { pending = ""; next }
            flush(); n = split($0, cell, "|")
            if (cells == 0 || n == cells + 2) pending = cell[column + 1]
            next }
        { flush() }
        END { flush() }' README.md | sed 's/`//g; s/^ *//; s/ *$//'
}
missing=0
while IFS= read -r key; do
    if [ -n "$key" ] && [[ "$flat" != *"$key"* ]]; then
        echo "not on the manual page: $key"
        missing=1
    fi
done < <(readme_cells Controls 1; readme_cells Settings 2 4 | tr ',' '\n' | sed 's/^ *//')
[ "$missing" -eq 0 ] || fail "the manual page lacks controls or settings of the README"
grep -q '^NAME' "$page" && grep -q 'EXIT STATUS' "$page" || fail "the manual page lacks sections"

echo "== changelog"
zcat "$tree/share/doc/umbravault/changelog.gz" >"$stage/changelog"
version=$(python3 tools/package_docs.py version CHANGELOG.md)
[ "$(dpkg-parsechangelog -l "$stage/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not $version"
[ "$(dpkg-parsechangelog -l "$stage/changelog" -S Source)" = umbravault ] ||
    fail "the changelog is not umbravault's"
echo "manual page, listing and changelog of $version"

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
for file in ./usr/games/umbravault ./usr/$desktop ./usr/$metainfo ./usr/$manpage \
    ./usr/share/icons/hicolor/64x64/apps/umbravault.png ./usr/share/doc/umbravault/README.md \
    ./usr/share/doc/umbravault/copyright ./usr/share/doc/umbravault/changelog.gz; do
    echo "$contents" | grep -qx "$file" || fail "not in the package: $file"
done
if echo "$contents" | grep -q '^./usr/bin/'; then fail "the package installs in /usr/bin"; fi
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version not $version"
long=$(dpkg-deb -f "$deb" Description | awk 'length > 80') || true
[ -z "$long" ] || fail "description lines over 80 columns: $long"
diff <(cd assets && find . -type f | sed 's|^\.|./usr/share/umbravault/assets|' | sort) \
    <(echo "$contents" | grep '^./usr/share/umbravault/assets/.*[^/]$' | sort) ||
    fail "the packaged data tree differs from assets/"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(echo "$contents" | grep -c '[^/]$') files"

echo "== lintian"
# Information and pedantic tags are shown (docs/packaging.md says why each stays); an error or a
# warning fails.
status=0
report=$(lintian --display-info --pedantic --fail-on error,warning "$deb" 2>&1) || status=$?
echo "$report" | grep -v 'root privileges' || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit status $status)"
if echo "$report" | grep -q '^[EW]: '; then fail "lintian reports errors or warnings"; fi

echo "== the packaged game without its data"
dpkg-deb -x "$deb" "$stage/unpacked"
rm -r "$stage/unpacked/usr/share/umbravault/assets"
status=0
output=$(cd "$stage/empty" && timeout 60 "$stage/unpacked/usr/games/umbravault" </dev/null 2>&1) ||
    status=$?
expected="ERROR: Failed to find the game data. Looked for \
'$stage/unpacked/usr/share/umbravault/assets' and '$stage/empty/assets'."
[ "$status" -eq 1 ] || fail "exit status $status, not 1: $output"
[ "$(echo "$output" | head -n 1)" = "$expected" ] || fail "unexpected output: $output"
echo "$expected"
echo "PASS"
