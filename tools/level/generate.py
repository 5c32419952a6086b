#!/usr/bin/env python3
"""Writes the dungeon's scene files from the level description (dungeon.py).

    python3 tools/level/generate.py [--out ASSETS_DIR] [--check]

Checks the level first (checks.py) and writes nothing while a rule is broken. Writes, below the
assets directory (default: assets/ of this checkout):
    scenes/dungeon/dungeonMain.fbx, dungeonSide.fbx   static level geometry and collision
    scenes/dungeon/movingPlatforms.fbx                 one group node holding every platform
    scenes/dungeon/lights.fbx                          the torches and braziers
    items/key.fbx                                      the key at its place in the key zone
The output depends only on the description: the same bytes on every run. --check only runs the
checks and prints the report.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import checks  # noqa: E402
import dungeon  # noqa: E402
from fbx_writer import Scene  # noqa: E402
from shapes import box, mesh_data  # noqa: E402

COLLISION = "Collision"


def _collision_material(scene):
    # magenta: no visible material has it, so the importer never merges it with one
    return scene.material(COLLISION, diffuse=(1.0, 0.0, 1.0))


def _visible_material(scene, material, index):
    # a small colour step keeps materials that share a texture distinct for the importer
    return scene.material(material.name, diffuse=(0.8 - 0.004 * index, 0.8, 0.8),
                          shininess=material.shininess, diffuse_texture=material.texture)


def static_scene(scene_file):
    scene = Scene()
    for index, material in enumerate(scene_file.materials):
        fbx_material = _visible_material(scene, material, index)
        scene.mesh(material.mesh_name, mesh_data(material.solids, material.tile), fbx_material)
    if scene_file.collision:
        collision = _collision_material(scene)
        scene.mesh("collision", mesh_data([s for _, s in scene_file.collision], 1.0), collision)
    return scene


def platform_scene(level):
    scene = Scene(frame_rate=10.0, animation_start=0.0, animation_stop=170.0)
    wood = scene.material("platform_wood", diffuse=(0.7, 0.5, 0.3), shininess=8.0,
                          diffuse_texture="wood.dds")
    collision = _collision_material(scene)
    group = scene.node("platforms")
    for platform in level.platforms:
        half = [s / 2 for s in platform.size]
        shape = box(tuple(-h for h in half), tuple(half))
        node = scene.mesh(platform.name, mesh_data([shape], 2.0), wood,
                          translation=platform.keys[0][1], parent=group)
        # the obstacle box is placed at this child's world translation each frame
        scene.mesh(platform.name + "_collision", mesh_data([shape], 1.0), collision,
                   parent=node)
        scene.animate(node, translation_keys=platform.keys)
    return scene


def light_scene(level):
    scene = Scene()
    for light in level.lights:
        scene.point_light(light.name, colour=light.colour, position=light.position)
    return scene


def key_scene(level):
    scene = Scene()
    gold = scene.material("key_gold", diffuse=(1.0, 0.8, 0.3), shininess=64.0,
                          diffuse_texture=level.key_texture)
    scene.mesh("key", mesh_data(level.key_parts, 0.5), gold)
    return scene


def summary(level):
    lines = []
    for f in level.files:
        shadows = sum(1 for m in f.materials if m.shadow)
        lines.append("%s: %d visible meshes (%d cast shadows), %d collision solids in 1 mesh"
                     % (f.name, len(f.materials), shadows, len(f.collision)))
    glow = sum(1 for l in level.lights if "glow" in l.name)
    lines.append("movingPlatforms: %d platforms under 1 group node" % len(level.platforms))
    lines.append("lights: %d shadow torches, %d glow braziers"
                 % (len(level.lights) - glow, glow))
    return lines


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "assets"))
    parser.add_argument("--check", action="store_true", help="check only, write nothing")
    args = parser.parse_args(argv)

    level = dungeon.build()
    report = []
    faults = checks.all_faults(level, report)
    for line in report + summary(level):
        print(line)
    if faults:
        for fault in faults:
            print("LEVEL FAULT: " + fault, file=sys.stderr)
        return 1
    if args.check:
        return 0
    scenes = [os.path.join("scenes", "dungeon", f.name + ".fbx") for f in level.files]
    outputs = [(path, static_scene(f)) for path, f in zip(scenes, level.files)]
    outputs.append((os.path.join("scenes", "dungeon", "movingPlatforms.fbx"),
                    platform_scene(level)))
    outputs.append((os.path.join("scenes", "dungeon", "lights.fbx"), light_scene(level)))
    outputs.append((os.path.join("items", "key.fbx"), key_scene(level)))
    for path, scene in outputs:
        scene.write(os.path.join(args.out, path))
        print("wrote " + path.replace(os.sep, "/"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
