#!/usr/bin/env python3
"""Writes the small FBX scenes the light-pass tests render (tests/fixtures/shadow_*.fbx).

    tools/make_shadow_fixtures.py          rewrite every fixture

Both scenes stand on a floor slab whose top is at y = 0 and whose name contains "Plane" (it is
lit but casts nothing). Every mesh has its own material, because the importer joins the meshes
of one material in pre-transformed files. The lights are set by the tests themselves. The output
is deterministic, so rerunning leaves the committed files unchanged.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fbx_writer import Scene, box  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")


def shadow_box():
    """A textured floor (24 x 24, the texture "floor.dds") and one untextured 2 x 2 x 2 box
    caster centred at (0, 3, 0): the floor is lit by the texture program, the box by the cel
    program."""
    scene = Scene()
    floor = scene.material("Floor", diffuse=(0.9, 0.9, 0.9), diffuse_texture="floor.dds")
    stone = scene.material("Stone", diffuse=(0.6, 0.5, 0.4), shininess=8.0)
    scene.mesh("FloorPlane", box((24.0, 1.0, 24.0), centre=(0.0, -0.5, 0.0)), floor)
    scene.mesh("Caster", box((2.0, 2.0, 2.0), centre=(0.0, 3.0, 0.0)), stone)
    return scene


def shadow_plane():
    """An untextured floor and two equal closed shelves 2 x 0.4 x 2 at height 3: "Shelf" at
    x = -4 casts a shadow, "ShelfPlane" at x = +4 must not."""
    scene = Scene()
    floor = scene.material("Floor", diffuse=(0.8, 0.8, 0.8))
    shelf = scene.material("Shelf", diffuse=(0.5, 0.4, 0.3))
    shelf_plane = scene.material("ShelfPlane", diffuse=(0.5, 0.4, 0.31))
    scene.mesh("FloorPlane", box((30.0, 1.0, 30.0), centre=(0.0, -0.5, 0.0)), floor)
    scene.mesh("Shelf", box((2.0, 0.4, 2.0), centre=(-4.0, 3.0, 0.0)), shelf)
    scene.mesh("ShelfPlane", box((2.0, 0.4, 2.0), centre=(4.0, 3.0, 0.0)), shelf_plane)
    return scene


def shadow_pair():
    """An untextured floor and two boxes one above the other, offset so that their shadows on
    the floor partly overlap: floor points there lie inside both volumes of the same light."""
    scene = Scene()
    floor = scene.material("Floor", diffuse=(0.8, 0.8, 0.8))
    low = scene.material("Low", diffuse=(0.6, 0.5, 0.4))
    high = scene.material("High", diffuse=(0.4, 0.5, 0.6))
    scene.mesh("FloorPlane", box((24.0, 1.0, 24.0), centre=(0.0, -0.5, 0.0)), floor)
    scene.mesh("LowBox", box((1.6, 1.6, 1.6), centre=(0.0, 2.0, 0.0)), low)
    scene.mesh("HighBox", box((1.2, 1.2, 1.2), centre=(0.9, 4.0, 0.4)), high)
    return scene


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    for name, build in (("shadow_box.fbx", shadow_box), ("shadow_plane.fbx", shadow_plane),
                        ("shadow_pair.fbx", shadow_pair)):
        build().write(os.path.join(FIXTURES, name), ascii=True)


if __name__ == "__main__":
    main()
