#!/usr/bin/env bash
# Regenerates every generated asset from its sources in tools/: textures, the menu icon, sounds,
# the HUD font, and the level's scene files. The output is the same, byte for byte, on every run;
# commit it.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 tools/level/generate.py --out assets
python3 tools/textures.py assets
python3 tools/make_icon.py packaging/umbravault.png
python3 tools/sounds.py assets
mkdir -p assets/fonts
cp /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf assets/fonts/arial.ttf
cp /usr/share/doc/fonts-liberation2/copyright assets/fonts/LICENSE-LiberationSans.txt
