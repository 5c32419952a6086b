"""Imports scene files into an empty Blender scene each and compares what Blender made of them
with what Assimp read from the same files (written by tests/blender/blender_import_test.cpp):
the mesh objects, the lights, the materials, the animated objects and their key frames, and so
the names the game's naming rules read ("Collision", "Plane", "no_shadow", "glow").

    blender -b --factory-startup --python import_check.py -- EXPECTED

EXPECTED holds tab-separated lines: "file PATH", then for that file "mesh NAME", "light NAME",
"material NAME" and "anim NAME TIME...". Prints one line per file and one per difference; exits
1 when a file fails to import or differs.
"""

import sys

import bpy

NAMING_WORDS = ("Collision", "Plane", "no_shadow", "glow")


def read_expected(path):
    files = []
    with open(path, encoding="utf-8") as text:
        for line in text:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "file":
                files.append(dict(path=fields[1], mesh=set(), light=set(), material=set(),
                                  anim={}))
            elif fields[0] == "anim":
                files[-1]["anim"][fields[1]] = sorted(float(t) for t in fields[2:])
            else:
                files[-1][fields[0]].add(fields[1])
    return files


def imported():
    """What the import made: the same shape as one entry of read_expected."""
    got = dict(mesh=set(), light=set(), material={m.name for m in bpy.data.materials}, anim={})
    for ob in bpy.data.objects:
        if ob.type == "MESH":
            got["mesh"].add(ob.name)
        elif ob.type == "LIGHT":
            got["light"].add(ob.name)
        action = ob.animation_data.action if ob.animation_data else None
        if action is not None:
            got["anim"][ob.name] = sorted({key.co[0] for curve in action.fcurves
                                           if curve.data_path == "location"
                                           for key in curve.keyframe_points})
    return got


def differences(expected, got):
    out = []
    for kind in ("mesh", "light", "material"):
        for name in sorted(expected[kind] - got[kind]):
            out.append("%s %s missing" % (kind, name))
        for name in sorted(got[kind] - expected[kind]):
            out.append("%s %s not in the file" % (kind, name))
    if sorted(expected["anim"]) != sorted(got["anim"]):
        out.append("animated %s, expected %s" % (sorted(got["anim"]), sorted(expected["anim"])))
    for name, times in sorted(expected["anim"].items()):
        frames = got["anim"].get(name, [])
        if len(frames) != len(times) or any(abs(a - b) > 1e-3 for a, b in zip(frames, times)):
            out.append("%s keys at frames %s, expected %s" % (name, frames, times))
    return out


def summary(got):
    names = got["mesh"] | got["light"] | got["material"]
    words = " ".join("%s %d" % (w, sum(w in n for n in names)) for w in NAMING_WORDS)
    keys = sum(len(t) for t in got["anim"].values())
    return "meshes %d lights %d materials %d animated %d keys %d; %s" % (
        len(got["mesh"]), len(got["light"]), len(got["material"]), len(got["anim"]), keys, words)


def main(argv):
    failed = 0
    for expected in read_expected(argv[0]):
        bpy.ops.wm.read_factory_settings(use_empty=True)
        # Animation Offset 0 keeps the file's frame numbers (docs/blender.md).
        result = bpy.ops.import_scene.fbx(filepath=expected["path"], anim_offset=0.0)
        if result != {"FINISHED"}:
            print("IMPORT %s FAILED: %s" % (expected["path"], result))
            failed += 1
            continue
        got = imported()
        found = differences(expected, got)
        print("IMPORT %s %s: %s" % (expected["path"], "differs" if found else "ok", summary(got)))
        for line in found:
            print("  " + line)
        failed += bool(found)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[sys.argv.index("--") + 1:]))
