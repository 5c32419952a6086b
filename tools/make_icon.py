#!/usr/bin/env python3
"""Paints the game's menu icon from its own textures (standard library only).

The painters and seeds of tools/textures.py give the stone blocks, the iron of the door and the
gold of the key; the icon is the door's arch in a stone wall with the key in front of it, painted
at four times the size and averaged down, so edges are smooth. The PNG is the same, byte for
byte, on every run.

    python3 tools/make_icon.py [output.png]     (default: packaging/umbravault.png)
"""

import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import textures  # noqa: E402  (the painters beside this script)

SIZE = 64  # pixels of the icon
SCALE = 4  # painted at SIZE * SCALE, averaged down
BIG = SIZE * SCALE


def png_bytes(rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) tuples."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(int(round(c)) for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def inside_arch(x, y):
    """The door: a round-topped opening in the middle of the wall."""
    left, right, top, bottom = 0.25 * BIG, 0.75 * BIG, 0.2 * BIG, BIG
    radius = (right - left) / 2
    centre_y = top + radius
    if x < left or x >= right or y >= bottom or y < top:
        return False
    return y >= centre_y or math.hypot(x - (left + radius), y - centre_y) < radius


def inside_key(x, y):
    """A key standing upright: a ring bow, a shaft and two teeth to the right."""
    cx = 0.5 * BIG
    bow_y, outer, inner = 0.42 * BIG, 0.14 * BIG, 0.07 * BIG
    d = math.hypot(x - cx, y - bow_y)
    if inner <= d < outer:
        return True
    shaft = abs(x - cx) < 0.03 * BIG and bow_y + outer - 2 <= y < 0.88 * BIG
    tooth = cx <= x < cx + 0.12 * BIG and (0.72 * BIG <= y < 0.77 * BIG or
                                           0.82 * BIG <= y < 0.88 * BIG)
    return shaft or tooth


def near(test, x, y, reach):
    """True when `test` holds within `reach` pixels of (x, y): the dark rim of a shape."""
    return any(test(x + dx, y + dy) for dx in (-reach, 0, reach) for dy in (-reach, 0, reach))


def inside_rounded_square(x, y):
    radius = 0.16 * BIG
    cx = min(max(x, radius), BIG - radius)
    cy = min(max(y, radius), BIG - radius)
    return math.hypot(x - cx, y - cy) <= radius


def paint():
    wall = textures.bricks(BIG, 23, rows=2, per_row=2, base=(120, 124, 112), mortar=(40, 40, 38),
                           mortar_px=3, variation=0.25)
    iron = textures.iron_plates(BIG, 53)
    gold = textures.gold(128, 61)
    image = []
    for y in range(BIG):
        line = []
        for x in range(BIG):
            if not inside_rounded_square(x + 0.5, y + 0.5):
                line.append((0, 0, 0, 0))
                continue
            px, py = x + 0.5, y + 0.5
            if inside_key(px, py):
                r, g, b, _ = gold[y % 128][x % 128]
                colour = (r, g, b)
            elif near(inside_key, px, py, 6):
                colour = (20, 14, 6)
            elif inside_arch(px, py):
                colour = iron[y][x]
            elif near(inside_arch, px, py, 8):
                colour = tuple(c * 0.35 for c in wall[y][x])
            else:
                # torchlight from the upper left warms the stone
                light = 0.55 + 0.6 * max(0.0, 1.0 - math.hypot(px, py) / BIG)
                w = wall[y][x]
                colour = (w[0] * light * 1.1, w[1] * light * 0.95, w[2] * light * 0.8)
            line.append(tuple(textures.clamp(c) for c in colour) + (255,))
        image.append(line)
    return image


def downsample(big):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            block = [big[y * SCALE + j][x * SCALE + i] for j in range(SCALE) for i in range(SCALE)]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            # colour weighted by coverage, so the transparent corners do not darken the rim
            rgb = tuple(sum(p[c] * p[3] for p in block) / alpha for c in range(3))
            row.append(rgb + (alpha / len(block),))
        rows.append(row)
    return rows


def main(argv):
    target = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                        "packaging", "umbravault.png")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    data = png_bytes(downsample(paint()))
    with open(target, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (os.path.relpath(target), len(data)))


if __name__ == "__main__":
    main(sys.argv)
