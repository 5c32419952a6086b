#!/usr/bin/env python3
"""Writes the small FBX scene files the scene tests load (tests/fixtures/), with fbx_writer.

    tools/make_fixtures.py                 rewrite every fixture in tests/fixtures/
    tools/make_fixtures.py --out DIR       write them to DIR instead
    tools/make_fixtures.py --dense N OUT   write a static file of about N triangles to OUT
                                           (the load benchmark makes its input this way)

The output is deterministic, so rerunning leaves the committed files unchanged.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fbx_writer import MeshData, Scene, box  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")


def three_meshes():
    """Two visible boxes and one invisible collision box (a 4 x 1 x 4 slab whose node sits at
    (20, 3, 0), so its top is at y = 3.5 in the world)."""
    scene = Scene()
    stone = scene.material("Stone", diffuse=(0.6, 0.5, 0.4), shininess=8.0)
    wood = scene.material("Wood", diffuse=(0.4, 0.3, 0.2))
    collision = scene.material("Collision", diffuse=(1.0, 0.0, 1.0))
    scene.mesh("Floor", box((8.0, 1.0, 8.0), centre=(0.0, -0.5, 0.0)), stone)
    scene.mesh("Pillar", box((1.0, 4.0, 1.0), centre=(0.0, 2.0, 0.0)), wood,
               translation=(3.0, 0.0, 0.0))
    scene.mesh("FloorCollision", box((4.0, 1.0, 4.0)), collision, translation=(20.0, 3.0, 0.0))
    return scene


def names():
    """Closed boxes whose names do or do not keep them from casting shadows, and materials
    whose names resemble "Collision". Every material differs from the others in its diffuse
    colour, because the importer merges materials that differ only in name."""
    scene = Scene()
    cases = [  # mesh name, material name
        ("PlaneFloor", "Plain1"),
        ("wall_no_shadow", "Plain2"),
        ("BigPlaneSlab", "Plain3"),
        ("plane_lower", "Plain4"),
        ("No_Shadow_caps", "Plain5"),
        ("LowerCollision", "collision"),
        ("SuffixCollision", "Collision2"),
        ("SpaceCollision", "Collision "),
    ]
    for k, (mesh_name, material_name) in enumerate(cases):
        material = scene.material(material_name, diffuse=(0.1 * (k + 1), 0.2, 0.3))
        scene.mesh(mesh_name, box((1.0, 1.0, 1.0), centre=(2.0 * k, 0.5, 0.0)), material)
    return scene


def textures():
    """Materials sharing a texture path, naming one file by two paths, with a specular texture
    and shininess, and one untextured material without any diffuse colour."""
    scene = Scene()
    specs = [  # mesh, material, diffuse colour, diffuse texture, specular texture, shininess
        ("SharedA", "TexA", (0.1, 0.1, 0.1), "a.dds", None, None),
        ("SharedB", "TexB", (0.2, 0.2, 0.2), "a.dds", None, None),
        ("OtherPath", "TexC", (0.3, 0.3, 0.3), "./a.dds", None, None),
        ("Shiny", "TexD", (0.4, 0.4, 0.4), "b.dds", "s.dds", 20.0),
        ("Colourless", "Bare", None, None, None, None),
    ]
    for k, (mesh_name, material_name, diffuse, texture, specular, shininess) in enumerate(specs):
        material = scene.material(material_name, diffuse=diffuse, diffuse_texture=texture,
                                  specular_texture=specular, shininess=shininess)
        scene.mesh(mesh_name, box((1.0, 1.0, 1.0), centre=(2.0 * k, 0.5, 0.0)), material)
    return scene


def platforms():
    """Three root nodes for the moving-platform tests:
    Lift   rises from (0, 0, 0) at time 0 to (0, 10, 0) at time 10 (translation keys only);
           children: LiftBody (visible 2 x 0.5 x 2 box) and LiftCollision, a collision box
           whose node sits 1 unit along x from the lift.
    Slider moves from (0, 0, 0) at time 0 to (10, 0, 0) at time 10; child SliderBody.
    Ledge  stands at (10, 2, 0) with a 4 x 0.5 x 4 collision box and no keys."""
    scene = Scene()
    body = scene.material("PlatformStone", diffuse=(0.5, 0.5, 0.5))
    collision = scene.material("Collision", diffuse=(1.0, 0.0, 1.0))
    lift = scene.node("Lift")
    scene.mesh("LiftBody", box((2.0, 0.5, 2.0)), body, parent=lift)
    scene.mesh("LiftCollision", box((2.0, 0.5, 2.0)), collision, translation=(1.0, 0.0, 0.0),
               parent=lift)
    scene.animate(lift, translation_keys=[(0, (0, 0, 0)), (10, (0, 10, 0))])
    slider = scene.node("Slider")
    scene.mesh("SliderBody", box((1.0, 1.0, 1.0)), body, parent=slider)
    scene.animate(slider, translation_keys=[(0, (0, 0, 0)), (10, (10, 0, 0))])
    scene.mesh("Ledge", box((4.0, 0.5, 4.0)), collision, translation=(10.0, 2.0, 0.0))
    return scene


def bad_tracks():
    """Key tracks the loader must refuse, beside a good one, as FBX text (the writer itself
    only writes strictly rising, finite keys, so the faults are put into its output):
    Mover     rises from (0, 0, 0) at time 0 to (0, 10, 0) at time 10: well formed.
    Stutter   stands at (5, 0, 0); translation keys at times 3, 3 and 10: the second key lies one
              FBX tick after the first, which is the same time once narrowed to float (a segment
              of zero length). Child StutterCollision, a 2 x 0.5 x 2 collision box.
    Runaway   stands at (-5, 0, 0); its translation keys at times 0 and 10 go to x = 1e39, which
              is no float (infinite once narrowed). Child RunawayBody, a visible 1 x 1 x 1 box."""
    scene = Scene()
    body = scene.material("PlatformStone", diffuse=(0.5, 0.5, 0.5))
    collision = scene.material("Collision", diffuse=(1.0, 0.0, 1.0))
    mover = scene.node("Mover")
    scene.mesh("MoverBody", box((2.0, 0.5, 2.0)), body, parent=mover)
    scene.animate(mover, translation_keys=[(0, (0, 0, 0)), (10, (0, 10, 0))])
    stutter = scene.node("Stutter", translation=(5.0, 0.0, 0.0))
    scene.mesh("StutterCollision", box((2.0, 0.5, 2.0)), collision, parent=stutter)
    # The key at 4 becomes the one a tick after 3 below; no other key of the file is at 3 or 4.
    scene.animate(stutter, translation_keys=[(3, (5, 0, 0)), (4, (5, 1, 0)), (10, (5, 2, 0))])
    runaway = scene.node("Runaway", translation=(-5.0, 0.0, 0.0))
    scene.mesh("RunawayBody", box((1.0, 1.0, 1.0)), body, parent=runaway)
    scene.animate(runaway, translation_keys=[(0, (-5, 0, 0)), (10, (1e39, 0, 0))])
    text = scene.to_text()
    three, four = scene._ktime(3), scene._ktime(4)
    assert str(four) in text
    return text.replace(str(four), str(three + 1))


def dense(triangles):
    """A static file of about `triangles` triangles, shaped like a level: closed boxes with gaps
    between them (so every mesh builds its shadow silhouette), in groups of 420 boxes (5040
    triangles) with a material each; the last group is the "Collision" geometry."""
    scene = Scene()
    per_group = 420
    boxes = max(1, triangles // 12)
    groups = (boxes + per_group - 1) // per_group
    for g in range(groups):
        count = min(per_group, boxes - g * per_group)
        positions, polygons, normals, uvs = [], [], [], []
        for b in range(count):
            cube = box((0.8, 0.5 + 0.1 * (b % 7), 0.8), centre=(b % 21, 0.0, g * 21 + b // 21))
            offset = len(positions)
            positions.extend(cube.positions)
            polygons.extend([[offset + i for i in poly] for poly in cube.polygons])
            normals.extend(cube.normals)
            uvs.extend(cube.uvs)
        last = g == groups - 1 and groups > 1
        material = scene.material("Collision" if last else "Stone%d" % g,
                                  diffuse=(1.0, 0.0, 1.0) if last else (0.5, 0.5, 0.001 * g))
        scene.mesh("Block%d" % g, MeshData(positions, polygons, normals, uvs), material)
    return scene


def main(argv):
    if len(argv) == 4 and argv[1] == "--dense":
        dense(int(argv[2])).write(argv[3], ascii=True)
        return 0
    out = FIXTURES
    if len(argv) == 3 and argv[1] == "--out":
        out = argv[2]
    elif len(argv) != 1:
        print(__doc__)
        return 2
    for name, build in (("three_meshes", three_meshes), ("names", names),
                        ("textures", textures), ("platforms", platforms)):
        build().write(os.path.join(out, name + ".fbx"), ascii=True)
    with open(os.path.join(out, "bad_tracks.fbx"), "w", encoding="utf-8", newline="\n") as f:
        f.write(bad_tracks())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
