#!/usr/bin/env python3
"""Writes the small seed inputs of the sound, font, ghost and level fuzz targets (tests/fuzz/corpus/).

    tools/make_fuzz_seeds.py               rewrite the seeds in tests/fuzz/corpus/{sound,font,ghost,level}/
    tools/make_fuzz_seeds.py --out DIR     write them to DIR/sound, DIR/font, DIR/ghost and DIR/level
    tools/make_fuzz_seeds.py --fixtures    write the font fixtures of the text renderer's tests
                                           (tests/fixtures/oversized_glyph.ttf, large_glyphs.ttf)

Sound seeds are short tones in the shapes the game's files come in and the decoder branches on:
WAV with 8-bit, 16-bit and float samples, mono, stereo and four channels, a WAV without samples,
IMA ADPCM WAV and MP3 (the last two encoded by sox). The font seed is a TrueType font built here
byte by byte: a few glyphs with straight and curved contours, a hole, a composite glyph and an
empty one, mapped to "A", "O", "B", "I" and the space. The font fixtures are built the same way:
one with a glyph far beyond the renderer's glyph bound, one whose glyphs are just inside it but
too many for one atlas texture. The ghost seeds are best-run files written here from the format
in docs/ghost.md, for the level hash the ghost target reads them with: a short run with the key
taken half way, and a one-step run. The level seeds are level descriptions: the shipped vault's
(assets/scenes/dungeon/level.ini), a small two-room level written by hand with every kind of
route step, and one in the spellings inih also reads (colons, continuation lines, comments).
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus")


# ---- sound ----------------------------------------------------------------------------------

def tone(frames, channels, rate=8000, hz=440.0):
    """Interleaved samples in -1 ... 1, each channel a little higher than the one before."""
    return [0.5 * math.sin(2 * math.pi * hz * (1 + 0.25 * c) * n / rate)
            for n in range(frames) for c in range(channels)]


def wav(samples, channels, bits, rate=8000, floating=False):
    if floating:
        data = b"".join(struct.pack("<f", s) for s in samples)
    elif bits == 8:
        data = bytes(int(128 + 127 * s) for s in samples)
    else:
        data = b"".join(struct.pack("<h", int(32767 * s)) for s in samples)
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 3 if floating else 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def sox(source, args, suffix):
    """`source` (WAV bytes) converted by sox with `args`, as bytes; no dither, so the output
    is the same every time."""
    with tempfile.TemporaryDirectory() as scratch:
        inp = os.path.join(scratch, "in.wav")
        out = os.path.join(scratch, "out" + suffix)
        with open(inp, "wb") as f:
            f.write(source)
        subprocess.run(["sox", "-q", "-D", inp, *args, out], check=True)
        with open(out, "rb") as f:
            return f.read()


def sound_seeds():
    mono16 = wav(tone(400, 1), 1, 16)
    return {
        "mono_8bit.wav": wav(tone(200, 1), 1, 8),
        "stereo_16bit.wav": wav(tone(200, 2), 2, 16),
        "quad_16bit.wav": wav(tone(100, 4), 4, 16, rate=22050),
        "stereo_float.wav": wav(tone(100, 2), 2, 32, floating=True),
        "no_samples.wav": wav([], 1, 16),
        "mono_ima_adpcm.wav": sox(mono16, ["-e", "ima-adpcm"], ".wav"),
        "mono.mp3": sox(mono16, ["-C", "8"], ".mp3"),
    }


# ---- font -----------------------------------------------------------------------------------

def simple_glyph(contours):
    """A TrueType simple glyph from contours of (x, y, on_curve) points (absolute)."""
    points = [p for contour in contours for p in contour]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for contour in contours:
        end += len(contour)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes(1 if on else 0 for _, _, on in points)  # 16-bit deltas for x and y
    previous = 0
    for x in xs:
        out += struct.pack(">h", x - previous)
        previous = x
    previous = 0
    for y in ys:
        out += struct.pack(">h", y - previous)
        previous = y
    return out


def composite_glyph(component, dx, dy, bbox):
    ARG_1_AND_2_ARE_WORDS, ARGS_ARE_XY_VALUES = 0x0001, 0x0002
    return (struct.pack(">hhhhh", -1, *bbox) +
            struct.pack(">HHhh", ARG_1_AND_2_ARE_WORDS | ARGS_ARE_XY_VALUES, component, dx, dy))


def cmap_format4(mapping):
    """A format 4 subtable for {code: glyph}, one segment per code plus the closing one."""
    codes = sorted(mapping)
    ends = codes + [0xFFFF]
    starts = codes + [0xFFFF]
    deltas = [(mapping[c] - c) % 65536 for c in codes] + [1]
    seg_count = len(ends)
    search = 2 * 2 ** int(math.log2(seg_count))
    body = struct.pack(">HHHH", 2 * seg_count, search, int(math.log2(search // 2)),
                       2 * seg_count - search)
    body += b"".join(struct.pack(">H", e) for e in ends) + struct.pack(">H", 0)
    body += b"".join(struct.pack(">H", s) for s in starts)
    body += b"".join(struct.pack(">H", d) for d in deltas)
    body += b"".join(struct.pack(">H", 0) for _ in ends)
    header = struct.pack(">HHH", 4, 6 + len(body), 0)
    subtable = header + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def truetype(glyphs, mapping, advance=700):
    """A TrueType font of 1000 units to the em from glyph records (index 0 is .notdef) and a
    {code: glyph index} map; every glyph advances by `advance` units."""
    glyf = b""
    offsets = []
    for glyph in glyphs:
        offsets.append(len(glyf))
        glyf += glyph + b"\0" * (len(glyph) % 2)
    offsets.append(len(glyf))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    count = len(glyphs)
    # The font's bounding box: the union of the glyphs' own (each record starts with it).
    boxes = [struct.unpack(">hhhh", g[2:10]) for g in glyphs if g]
    bbox = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
            max(b[3] for b in boxes))

    tables = {
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B,
                             1000, 0, 0, *bbox, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, advance, 0, 0,
                             bbox[2], 1, 0, 0, 0, 0, 0, 0, 0, count),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, 8, 2, 8, 2, 2, 0, 0, 0, 0, 0,
                             0, 1, 1),
        b"hmtx": b"".join(struct.pack(">Hh", advance, 0) for _ in glyphs),
        b"cmap": cmap_format4(mapping),
        b"loca": loca,
        b"glyf": glyf,
        b"name": struct.pack(">HHH", 0, 0, 6),
        b"post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
    }
    tags = sorted(tables)
    power = 2 ** int(math.log2(len(tags)))
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 16 * power, int(math.log2(power)),
                      16 * (len(tags) - power))
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag + struct.pack(">III", checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def rectangle(width, height):
    return [(0, 0, True), (0, height, True), (width, height, True), (width, 0, True)]


SQUARE = [(100, 0, True), (100, 700, True), (600, 700, True), (600, 0, True)]


def truetype_font():
    hole = [(250, 200, True), (450, 200, True), (450, 500, True), (250, 500, True)]
    # Quadratic curves: every other point off the curve.
    ring = [(350, 0, True), (50, 0, False), (50, 350, True), (50, 700, False), (350, 700, True),
            (650, 700, False), (650, 350, True), (650, 0, False)]
    glyphs = [
        simple_glyph([SQUARE]),                          # 0 .notdef
        b"",                                             # 1 space: no outline
        simple_glyph([[(0, 0, True), (350, 700, True), (700, 0, True)]]),  # 2 A
        simple_glyph([ring]),                            # 3 O
        simple_glyph([SQUARE, hole]),                    # 4 B
        composite_glyph(4, 50, 0, (150, 0, 650, 700)),  # 5 I, the B moved right
    ]
    mapping = {ord(" "): 1, ord("A"): 2, ord("O"): 3, ord("B"): 4, ord("I"): 5}
    return truetype(glyphs, mapping)


def oversized_glyph_font():
    """"I" an ordinary bar, "W" a bar 30 em wide (at the game's 264 pixels, about 7920 x 185
    pixels: far beyond the glyph bound), every other code without a glyph."""
    glyphs = [simple_glyph([SQUARE]), simple_glyph([rectangle(200, 700)]),
              simple_glyph([rectangle(30000, 700)])]
    return truetype(glyphs, {ord("I"): 1, ord("W"): 2})


def large_glyphs_font():
    """Every code 0 to 127 a square of 1.95 em (about 515 pixels a side at the game's 264, just
    inside the glyph bound): packed, they need an atlas taller than 16384 texels."""
    glyphs = [simple_glyph([SQUARE]), simple_glyph([rectangle(1950, 1950)])]
    return truetype(glyphs, {code: 1 for code in range(128)}, advance=2000)


# ---- ghost ----------------------------------------------------------------------------------

GHOST_LEVEL = 0x5EED1E7E10000001  # the level hash of tests/fuzz/ghost.cpp


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def ghost_file(steps, key_step, time_ms):
    """A best-run file of `steps` samples walking along x and turning, the key carried after
    `key_step` steps."""
    out = struct.pack("<4sIIQdqI", b"UVGH", 1, 0x010100, GHOST_LEVEL, 1.0 / 60.0, time_ms, steps)
    for i in range(steps):
        out += struct.pack("<5fI", 0.5 * i, 2.25 + 0.01 * i, -0.25 * i, 0.05 * i, -0.1,
                           1 if i + 1 > key_step else 0)
    out += struct.pack("<II", key_step, steps)
    return out + struct.pack("<Q", fnv1a64(out))


def ghost_seeds():
    return {"short_run.ghost": ghost_file(12, 6, 200), "one_step.ghost": ghost_file(1, 1, 17)}


# ---- level ----------------------------------------------------------------------------------

VAULT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes",
                     "dungeon", "level.ini")

TWO_ROOMS = """; two rooms joined by a doorway, a ledge and a lift
[level]
name = two_rooms
title = Two Rooms
textures = textures/dungeon

[files]
main = levels/two_rooms/main.fbx
side = levels/two_rooms/side.fbx
platforms = levels/two_rooms/platforms.fbx
lights = levels/two_rooms/lights.fbx
key = levels/two_rooms/key.fbx

[spawn]
position = 0 2.55 0
yaw = 1.5708
pitch = -0.25

[zones]
key = 20 8 -4 26 10 4
door = 36 3 -3 40 6 3

[route]
step1 = land 0
step2 = walk 4 0
step3 = wait lift 0 20
step4 = board 6 0
step5 = ride lift 60 80 5.05
step6 = walk 10 0 5
step7 = jump 22 0 5
step8 = take
step9 = drop 30 0 0
step10 = walk 38 0
step11 = escape

[views]
view1 = 0 4.8 0 10 4.8 0
view2 = 30 4.8 0 40 4.8 0

[area.west]
box1 = -5 0 -5 28 20 5

[area.east]
box1 = 29 0 -4 41 12 4
box2 = 28 0 -2 29 9 2

[portal.doorway]
areas = west east
rectangle = 28 0 -2 28 9 2
"""

QUIRKS = """# inih reads colons, continuation lines and both comment marks
[level]
name: quirks
title = Quirks ; a comment after the value
textures = textures/dungeon
[files]
main=scenes/dungeon/dungeonMain.fbx
side =scenes/dungeon/dungeonSide.fbx
platforms= scenes/dungeon/movingPlatforms.fbx
lights = scenes/dungeon/lights.fbx
key = items/key.fbx
[spawn]
position = 0 6
  20
[zones]
key = 14 49 -48 21 51 -41
door = -3 46 41 3 48 47
[route]
step1 = land 0
step2 = take
step3 = escape
[views]
view1 = 0 7 10 0 9 -20
view2 = 0 7.3 30 0 5 4
[area.hall]
box1 = -10 0 5 10 16 34
"""


def level_seeds():
    with open(VAULT, "rb") as f:
        vault = f.read()
    return {"vault.ini": vault, "two_rooms.ini": TWO_ROOMS.encode("ascii"),
            "quirks.ini": QUIRKS.encode("ascii")}


FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")


def main(argv):
    out = CORPUS
    if len(argv) == 2 and argv[1] == "--fixtures":
        files = {"oversized_glyph.ttf": oversized_glyph_font(),
                 "large_glyphs.ttf": large_glyphs_font()}
        out = FIXTURES
    elif len(argv) == 3 and argv[1] == "--out":
        out = argv[2]
    elif len(argv) != 1:
        print(__doc__)
        return 2
    if out != FIXTURES:
        files = {os.path.join("sound", name): data for name, data in sound_seeds().items()}
        files[os.path.join("font", "five_glyphs.ttf")] = truetype_font()
        files.update({os.path.join("ghost", name): data for name, data in ghost_seeds().items()})
        files.update({os.path.join("level", name): data for name, data in level_seeds().items()})
    for name, data in files.items():
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
