#!/usr/bin/env python3
"""Writes the dungeon's scene files from the level description (dungeon.py).

    python3 tools/level/generate.py [--out ASSETS_DIR] [--ascii]

Writes, below the assets directory (default: assets/ of this checkout):
    scenes/dungeon/dungeonMain.fbx, dungeonSide.fbx   static level geometry and collision
    scenes/dungeon/movingPlatforms.fbx                 one group node holding every platform
    scenes/dungeon/lights.fbx                          the torches and braziers
    items/key.fbx                                      the key at its place in the key zone
    scenes/dungeon/level.ini                           the game's level description
The scene files are binary FBX 7.4, the form Blender reads and writes; --ascii writes the same
elements as FBX ASCII text instead (to diff two versions, or to compare what the importer makes
of each form). The output depends only on the description: the same bytes on every run. The
rules of a level are the game's own (level/level_rules.h): the game's test test_level runs them
on the written files, so a description that breaks one fails there, not here.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import dungeon  # noqa: E402
from fbx_writer import Scene  # noqa: E402
from jump import STAND, simulate_jump  # noqa: E402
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


def number(value):
    """A number in the description's fixed format: at most four decimals, no trailing zeros."""
    text = "%.4f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def numbers(*values):
    return " ".join(number(v) for v in values)


def platform_centre(platform, time):
    """The platform's centre at the clock `time`: straight between the keys around it."""
    keys = platform.keys
    for (t0, c0), (t1, c1) in zip(keys, keys[1:]):
        if t0 <= time <= t1:
            f = (time - t0) / (t1 - t0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return keys[-1][1]


def route_lines(level):
    """The route as the description writes it, walked from the spawn: a ride ends on its
    platform's top, a jump lands where the jump simulator (jump.py) puts a full charge."""
    boxes = [solid.bounds() for f in level.files for _, solid in f.collision]
    platforms = {p.name: p for p in level.platforms}
    x, foot, z = level.spawn[0], level.spawn[1] - STAND, level.spawn[2]
    waited = None
    lines = []
    for step in level.route:
        kind = step[0]
        if kind == "land":
            foot = step[1]
            lines.append("land " + number(foot))
        elif kind in ("walk", "drop"):
            x, z = step[1], step[2]
            if len(step) > 3:
                foot = step[3]
                lines.append("%s %s" % (kind, numbers(x, z, foot)))
            else:
                lines.append("%s %s" % (kind, numbers(x, z)))
        elif kind == "board":
            x, z = step[1], step[2]
            lines.append("board " + numbers(x, z))
        elif kind == "wait":
            waited = step
            lines.append("wait %s %s" % (step[1], numbers(step[2], step[3])))
        elif kind == "ride":
            platform = platforms[step[1]]
            start = platform_centre(platform, waited[2])
            end = platform_centre(platform, step[2])
            x, z = x + end[0] - start[0], z + end[2] - start[2]
            foot = end[1] + platform.size[1] / 2
            lines.append("ride %s %s" % (step[1], numbers(step[2], step[3], foot)))
        elif kind == "jump":
            landed, centre = simulate_jump(boxes, (x, foot + STAND, z), step[1], 29)
            if not landed:
                raise ValueError("the route's jump from (%g, %g) never lands" % (x, z))
            x, foot, z = centre[0], centre[1] - STAND, centre[2]
            lines.append("jump " + numbers(x, z, foot))
        else:
            lines.append(kind)
    return lines


def description_text(level, files):
    """The game's level description (docs/level-format.md) for the written scene files."""
    out = ["; The level description of %s, written by tools/level/generate.py from dungeon.py:"
           % level.title,
           "; edit dungeon.py and run tools/make_assets.sh, not this file.",
           "",
           "[level]",
           "name = " + level.name,
           "title = " + level.title,
           "textures = " + level.textures,
           "",
           "[files]"]
    out += ["%s = %s" % (key, files[key]) for key in ("main", "side", "platforms", "lights", "key")]
    out += ["", "[spawn]",
            "position = " + numbers(*level.spawn),
            "yaw = " + number(level.spawn_yaw),
            "pitch = " + number(level.spawn_pitch),
            "", "[zones]"]
    for zone in ("key", "door"):
        lo, hi = level.zones[zone]
        out.append("%s = %s" % (zone, numbers(*lo, *hi)))
    out += ["", "[route]"]
    out += ["step%d = %s" % (i + 1, line) for i, line in enumerate(route_lines(level))]
    out += ["", "[views]"]
    out += ["view%d = %s" % (i + 1, numbers(*eye, *target))
            for i, (eye, target) in enumerate(level.views)]
    for name, boxes in level.areas:
        out += ["", "[area.%s]" % name]
        out += ["box%d = %s" % (i + 1, numbers(*lo, *hi)) for i, (lo, hi) in enumerate(boxes)]
    for name, first, second, (lo, hi) in level.portals:
        out += ["", "[portal.%s]" % name, "areas = %s %s" % (first, second),
                "rectangle = " + numbers(*lo, *hi)]
    return "\n".join(out) + "\n"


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
    parser.add_argument("--ascii", action="store_true",
                        help="write the scene files in FBX ASCII (the same content as text, "
                             "for a diff or to compare imports; Blender reads only binary)")
    args = parser.parse_args(argv)

    level = dungeon.build()
    for line in summary(level):
        print(line)
    scenes = [os.path.join("scenes", "dungeon", f.name + ".fbx") for f in level.files]
    outputs = [(path, static_scene(f)) for path, f in zip(scenes, level.files)]
    outputs.append((os.path.join("scenes", "dungeon", "movingPlatforms.fbx"),
                    platform_scene(level)))
    outputs.append((os.path.join("scenes", "dungeon", "lights.fbx"), light_scene(level)))
    outputs.append((os.path.join("items", "key.fbx"), key_scene(level)))
    for path, scene in outputs:
        scene.write(os.path.join(args.out, path), ascii=args.ascii)
        print("wrote " + path.replace(os.sep, "/"))
    files = dict(zip(("main", "side", "platforms", "lights", "key"),
                     [path.replace(os.sep, "/") for path, _ in outputs]))
    description = os.path.join("scenes", "dungeon", "level.ini")
    with open(os.path.join(args.out, description), "w", encoding="ascii", newline="\n") as f:
        f.write(description_text(level, files))
    print("wrote " + description.replace(os.sep, "/"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
