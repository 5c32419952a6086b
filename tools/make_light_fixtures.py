#!/usr/bin/env python3
"""Writes the small light scenes the light-loading tests read, tests/fixtures/lights_*.fbx.

Run from anywhere: python3 tools/make_light_fixtures.py. The files are committed; rerun this
only when the fixtures change.

lights_kinds.fbx     every kind of light source, in a known order, to check sorting by name
                     ("glow" versus "Glow"), colour / 30, attenuation, and that spot lights are
                     dropped and directional lights kept apart (a black one stays black).
lights_parented.fbx  a point light below a moved, turned and scaled parent node, next to one
                     below the root: each is placed by its own node's transformation only.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fbx_writer import Scene  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")

# FBX LightType values; the writer emits point lights (0) only.
DIRECTIONAL = 1
SPOT = 2


def set_light_type(text, name, light_type):
    """Changes the LightType of the light attribute named `name` in the written text."""
    pattern = re.compile(r'(NodeAttribute: \d+, "NodeAttribute::%s", "Light" \{\n'
                         r'\t\tProperties70:  \{\n\t\t\tP: "LightType", "enum", "", "",)0'
                         % re.escape(name))
    text, count = pattern.subn(r"\g<1>%d" % light_type, text)
    if count != 1:
        raise RuntimeError("no single light attribute named %r" % name)
    return text


def write(name, text):
    path = os.path.join(FIXTURES, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def kinds():
    scene = Scene()
    # Colour (1, 0.5, 0) at intensity 3000 reaches the game as (30, 15, 0), then / 30.
    scene.point_light("torch_glow", colour=(1.0, 0.5, 0.0), position=(1, 2, 3))
    scene.point_light("sun", colour=(0.2, 0.4, 0.4), position=(0, 50, 0))
    scene.point_light("torch_Glow", colour=(0.3, 0.6, 0.9), position=(-4, 5, 6))
    scene.point_light("spot_lamp", colour=(1.0, 1.0, 1.0), position=(7, 8, 9))
    scene.point_light("glowworm_cave", colour=(0.0, 0.3, 0.6), position=(0, 1, -8))
    scene.point_light("hall_lamp", colour=(0.9, 0.9, 0.6), position=(10, 4, -2))
    scene.point_light("new_moon", colour=(0.0, 0.0, 0.0), position=(0, 60, 0))
    text = scene.to_text()
    text = set_light_type(text, "sun", DIRECTIONAL)
    text = set_light_type(text, "new_moon", DIRECTIONAL)
    text = set_light_type(text, "spot_lamp", SPOT)
    write("lights_kinds.fbx", text)


def parented():
    scene = Scene()
    balcony = scene.node("Balcony", translation=(10, 5, -3), rotation=(0, 90, 0),
                         scaling=(2, 2, 2))
    scene.point_light("balcony_lamp", colour=(1.0, 0.8, 0.4), position=(1, 2, 3),
                      parent=balcony)
    scene.point_light("gate_lamp", colour=(0.5, 0.5, 0.5), position=(0, 3, -4))
    write("lights_parented.fbx", scene.to_text())


if __name__ == "__main__":
    kinds()
    parented()
