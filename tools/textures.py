#!/usr/bin/env python3
"""Generates the game's textures as block-compressed DDS files (standard library only).

Every texture is painted procedurally (tileable value noise, brick and plank layouts, rivets) and
compressed by the small DXT1 / DXT5 encoder below, so the files are reproduced byte for byte on
every run. Only the top level is written: the game reads one level and lets OpenGL build the
mipmaps.

    python3 tools/textures.py [assets directory]      (default: assets/ beside tools/)
"""

import math
import os
import struct
import sys

# -- deterministic noise --------------------------------------------------------------------


def _hash(x, y, seed):
    """A 32-bit integer hash of a lattice point: the same value on every run and platform."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFFFFFFFF


def rand01(x, y, seed):
    return _hash(x, y, seed) / 4294967295.0


class Noise:
    """Tileable fractal value noise over a square image of `size` pixels."""

    def __init__(self, size, seed, base_period=4, octaves=4, persistence=0.5):
        self.size = size
        self.layers = []
        amplitude, total = 1.0, 0.0
        for octave in range(octaves):
            period = base_period << octave
            lattice = [[rand01(i, j, seed * 31 + octave) for i in range(period)]
                       for j in range(period)]
            # per-axis interpolation tables: (cell, next cell, smoothed fraction) per pixel
            axis = []
            for p in range(size):
                f = p * period / size
                i0 = int(f)
                t = f - i0
                axis.append((i0 % period, (i0 + 1) % period, t * t * (3 - 2 * t)))
            self.layers.append((lattice, axis, amplitude))
            total += amplitude
            amplitude *= persistence
        self.scale = 1.0 / total

    def at(self, x, y):
        value = 0.0
        for lattice, axis, amplitude in self.layers:
            x0, x1, tx = axis[x]
            y0, y1, ty = axis[y]
            row0, row1 = lattice[y0], lattice[y1]
            a = row0[x0] + (row0[x1] - row0[x0]) * tx
            b = row1[x0] + (row1[x1] - row1[x0]) * tx
            value += (a + (b - a) * ty) * amplitude
        return value * self.scale

    def image(self):
        return [[self.at(x, y) for x in range(self.size)] for y in range(self.size)]


def clamp(v, lo=0.0, hi=255.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(len(a)))


# -- block compression ----------------------------------------------------------------------


def _to565(c):
    r = int(clamp(c[0]) * 31 / 255 + 0.5)
    g = int(clamp(c[1]) * 63 / 255 + 0.5)
    b = int(clamp(c[2]) * 31 / 255 + 0.5)
    return (r << 11) | (g << 5) | b


def _from565(v):
    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
    return ((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2))


def encode_colour_block(pixels):
    """DXT1 colour block (8 bytes) of 16 RGB pixels, always in four-colour mode."""
    lum = [p[0] * 0.299 + p[1] * 0.587 + p[2] * 0.114 for p in pixels]
    lo = pixels[min(range(16), key=lum.__getitem__)]
    hi = pixels[max(range(16), key=lum.__getitem__)]
    # pull the end points in a little: the block's extremes are usually lone pixels
    inset = [(h - l) / 16.0 for h, l in zip(hi, lo)]
    hi = tuple(h - i for h, i in zip(hi, inset))
    lo = tuple(l + i for l, i in zip(lo, inset))
    c0, c1 = _to565(hi), _to565(lo)
    if c0 < c1:
        c0, c1 = c1, c0
    if c0 == c1:
        # one colour: every index 0 (index 3 would be transparent black in three-colour mode)
        return struct.pack("<HHI", c0, c1, 0)
    p0, p1 = _from565(c0), _from565(c1)
    palette = [p0, p1, mix(p0, p1, 1 / 3.0), mix(p0, p1, 2 / 3.0)]
    bits = 0
    for i, p in enumerate(pixels):
        best = min(range(4), key=lambda k: sum((p[c] - palette[k][c]) ** 2 for c in range(3)))
        bits |= best << (2 * i)
    return struct.pack("<HHI", c0, c1, bits)


def encode_alpha_block(alphas):
    """DXT5 alpha block (8 bytes) of 16 alpha values, eight-value mode."""
    a0, a1 = int(clamp(max(alphas))), int(clamp(min(alphas)))
    if a0 == a1:
        return struct.pack("<BB", a0, a1) + bytes(6)  # every index 0 = a0
    palette = [a0, a1] + [((7 - k) * a0 + k * a1) / 7.0 for k in range(1, 7)]
    bits = 0
    for i, a in enumerate(alphas):
        best = min(range(8), key=lambda k: abs(a - palette[k]))
        bits |= best << (3 * i)
    return struct.pack("<BB", a0, a1) + bits.to_bytes(6, "little")


def dds_bytes(image, fourcc):
    """A DDS file with the top level of `image` (rows of RGB or RGBA tuples, 0-255)."""
    height, width = len(image), len(image[0])
    if width % 4 or height % 4:
        raise ValueError("texture sizes must be multiples of 4")
    blocks = []
    for by in range(0, height, 4):
        for bx in range(0, width, 4):
            pixels = [image[by + y][bx + x] for y in range(4) for x in range(4)]
            if fourcc == b"DXT5":
                alphas = [p[3] if len(p) > 3 else 255 for p in pixels]
                blocks.append(encode_alpha_block(alphas))
            blocks.append(encode_colour_block([p[:3] for p in pixels]))
    data = b"".join(blocks)
    block_bytes = 8 if fourcc == b"DXT1" else 16
    linear_size = block_bytes * (width // 4) * (height // 4)
    assert len(data) == linear_size
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000  # caps, height, width, pixel format, linear size
    header = struct.pack("<7I", 124, flags, height, width, linear_size, 0, 1)
    header += bytes(44)  # reserved
    header += struct.pack("<II4s5I", 32, 0x4, fourcc, 0, 0, 0, 0, 0)  # pixel format: FourCC
    header += struct.pack("<5I", 0x1000, 0, 0, 0, 0)  # caps: texture
    assert len(header) == 124
    return b"DDS " + header + data


# -- paintings ------------------------------------------------------------------------------


def bricks(size, seed, rows, per_row, base, mortar, mortar_px, variation):
    """Running-bond masonry: rows of bricks, every other row shifted by half a brick."""
    grain = Noise(size, seed, base_period=8, octaves=4).image()
    blotch = Noise(size, seed + 1, base_period=2, octaves=3).image()
    row_h = size // rows
    brick_w = size // per_row
    image = []
    for y in range(size):
        row = y // row_h
        shift = (brick_w // 2) * (row % 2)
        line = []
        for x in range(size):
            xs = (x + shift) % size
            column = xs // brick_w
            # distance to the nearest joint in pixels
            dy = min(y - row * row_h, (row + 1) * row_h - 1 - y)
            dx = min(xs - column * brick_w, (column + 1) * brick_w - 1 - xs)
            edge = min(dx, dy)
            g = grain[y][x]
            tint = rand01(column, row, seed) - 0.5
            if edge < mortar_px + (g - 0.5) * 2.0:
                shade = 0.7 + 0.5 * g
                line.append(tuple(clamp(c * shade) for c in mortar))
                continue
            shade = 0.72 + 0.5 * g + 0.25 * (blotch[y][x] - 0.5) + tint * variation
            bevel = min(1.0, (edge - mortar_px + 1) / 3.0)
            shade *= 0.75 + 0.25 * bevel
            warm = (rand01(column, row, seed + 7) - 0.5) * 18
            line.append((clamp(base[0] * shade + warm), clamp(base[1] * shade + warm * 0.5),
                         clamp(base[2] * shade)))
        image.append(line)
    return image


def flagstones(size, seed):
    """Large floor slabs in staggered rows, with worn centres, cracks and dark joints."""
    grain = Noise(size, seed, base_period=8, octaves=4).image()
    cracks = Noise(size, seed + 3, base_period=4, octaves=4).image()
    rows = 4
    row_h = size // rows
    image = []
    for y in range(size):
        row = y // row_h
        line = []
        # slab widths differ per row: 2, 3 or 4 slabs across
        count = 2 + _hash(row, 0, seed) % 3
        width = size / count
        shift = int(rand01(row, 1, seed) * width)
        for x in range(size):
            xs = (x + shift) % size
            column = int(xs / width)
            dx = min(xs - column * width, (column + 1) * width - 1 - xs)
            dy = min(y - row * row_h, (row + 1) * row_h - 1 - y)
            edge = min(dx, dy)
            g = grain[y][x]
            if edge < 3 + (g - 0.5) * 3:
                v = 28 + 30 * g
                line.append((v, v * 0.95, v * 0.9))
                continue
            tint = rand01(column, row, seed + 5) - 0.5
            v = 96 + 70 * g + 30 * tint
            c = abs(cracks[y][x] - 0.5)
            if c < 0.006:
                v *= 0.6 + c * 40
            v *= 0.85 + 0.15 * min(1.0, edge / 8.0)
            line.append((clamp(v * 1.02), clamp(v * 0.97), clamp(v * 0.9)))
        image.append(line)
    return image


def planks(size, seed):
    """Vertical wooden planks with grain, knots, dark gaps and nails."""
    wobble = Noise(size, seed, base_period=2, octaves=3).image()
    fine = Noise(size, seed + 1, base_period=16, octaves=3).image()
    count = 4
    width = size // count
    image = []
    for y in range(size):
        line = []
        for x in range(size):
            plank = x // width
            dx = min(x - plank * width, (plank + 1) * width - 1 - x)
            if dx < 2:
                line.append((30, 18, 10))
                continue
            phase = (x + wobble[y][x] * 40 + plank * 17) * 0.35
            ring = 0.5 + 0.5 * math.sin(phase + 6 * fine[y][x])
            tint = rand01(plank, 0, seed) - 0.5
            v = 0.65 + 0.25 * ring + 0.15 * tint + 0.2 * (fine[y][x] - 0.5)
            v *= 0.8 + 0.2 * min(1.0, dx / 5.0)
            # nails near the plank ends
            for ny in (size // 10, size - size // 10):
                nx = plank * width + width // 2
                d = math.hypot(x - nx, y - ny)
                if d < 3.5:
                    v = 0.35 + 0.4 * (1 - d / 3.5)
            line.append((clamp(150 * v), clamp(95 * v), clamp(55 * v)))
        image.append(line)
    return image


def iron_plates(size, seed):
    """Dark riveted iron plates with rust patches."""
    grain = Noise(size, seed, base_period=16, octaves=3).image()
    rust = Noise(size, seed + 2, base_period=4, octaves=4).image()
    plates = 2
    plate = size // plates
    rivet_step = plate // 4
    image = []
    for y in range(size):
        line = []
        for x in range(size):
            px, py = x % plate, y % plate
            edge = min(px, py, plate - 1 - px, plate - 1 - py)
            v = 62 + 40 * grain[y][x]
            colour = (v, v * 1.02, v * 1.1)
            r = rust[y][x]
            if r > 0.58:
                colour = mix(colour, (120, 60, 28), min(1.0, (r - 0.58) * 6))
            if edge < 3:
                colour = tuple(c * 0.45 for c in colour)
            elif edge < 6:
                colour = tuple(c * 1.2 for c in colour)
            # rivets along the plate border
            if edge < 14:
                cx = (px // rivet_step) * rivet_step + rivet_step // 2
                cy = (py // rivet_step) * rivet_step + rivet_step // 2
                on_row = edge == min(py, plate - 1 - py)
                rx = cx if on_row else (9 if px < plate // 2 else plate - 10)
                ry = cy if not on_row else (9 if py < plate // 2 else plate - 10)
                d = math.hypot(px - rx, py - ry)
                if d < 4.5:
                    light = 1.0 - (px - rx + py - ry) / 9.0
                    colour = (clamp(90 * light + 40),) * 2 + (clamp(100 * light + 45),)
            line.append(tuple(clamp(c) for c in colour))
        image.append(line)
    return image


def gold(size, seed):
    """Polished gold with soft dents and fine scratches (RGBA, opaque)."""
    dents = Noise(size, seed, base_period=4, octaves=3).image()
    fine = Noise(size, seed + 1, base_period=32, octaves=2).image()
    image = []
    for y in range(size):
        line = []
        for x in range(size):
            v = 0.75 + 0.35 * (dents[y][x] - 0.5) + 0.15 * (fine[y][x] - 0.5)
            scratch = 0.5 + 0.5 * math.sin((x * 0.9 + y * 0.35) + 8 * fine[y][x])
            if scratch > 0.97:
                v += 0.15
            line.append((clamp(255 * v), clamp(200 * v), clamp(70 * v), 255))
        image.append(line)
    return image


def flame(size):
    """A soft round flame blob: white-yellow core fading through orange to black.

    The sprite is DXT1, whose alpha is one bit, so the softness lives in the colour: the
    particles are drawn additively and black adds nothing.
    """
    image = []
    half = size / 2.0
    for y in range(size):
        line = []
        for x in range(size):
            d = math.hypot((x + 0.5 - half) / half, (y + 0.5 - half) / half)
            t = max(0.0, 1.0 - d)
            t = t * t * (3 - 2 * t)
            core = max(0.0, 1.0 - d * 2.2)
            line.append((clamp(255 * t), clamp(150 * t + 100 * core), clamp(40 * t + 120 * core)))
        image.append(line)
    return image


def solid(size, colour):
    return [[colour] * size for _ in range(size)]


TEXTURES = [
    # (path below assets/textures/, FourCC, painter)
    ("black_base.dds", b"DXT1", lambda: solid(4, (0, 0, 0))),
    ("Vorn/wood_texture.dds", b"DXT1", lambda: flame(64)),
    ("dungeon/stone_wall.dds", b"DXT1",
     lambda: bricks(512, 11, rows=8, per_row=4, base=(150, 140, 125), mortar=(58, 54, 50),
                    mortar_px=3, variation=0.35)),
    ("dungeon/stone_block.dds", b"DXT1",
     lambda: bricks(256, 23, rows=2, per_row=2, base=(120, 124, 112), mortar=(40, 40, 38),
                    mortar_px=3, variation=0.25)),
    ("dungeon/stone_floor.dds", b"DXT1", lambda: flagstones(512, 37)),
    ("dungeon/wood.dds", b"DXT1", lambda: planks(256, 41)),
    ("dungeon/iron_door.dds", b"DXT1", lambda: iron_plates(256, 53)),
    ("dungeon/gold.dds", b"DXT5", lambda: gold(128, 61)),
]


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    for path, fourcc, paint in TEXTURES:
        target = os.path.join(root, "textures", path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        data = dds_bytes(paint(), fourcc)
        with open(target, "wb") as f:
            f.write(data)
        print("wrote textures/%s (%d bytes)" % (path, len(data)))


if __name__ == "__main__":
    main(sys.argv)
