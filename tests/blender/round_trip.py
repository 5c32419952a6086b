"""Imports each shipped scene file into an empty Blender scene and exports it again with the
options docs/blender.md gives a designer, the way a level saved from Blender reaches the game.

    blender -b --factory-startup --python round_trip.py -- ASSETS_DIR OUT_DIR FILE...

FILE is a path below ASSETS_DIR (scenes/dungeon/lights.fbx); the export goes to the same path
below OUT_DIR. Prints one line per file; exits 1 when an import or export fails.
"""

import os
import sys

import bpy

# The options that keep the game's conventions (docs/blender.md explains each).
EXPORT_OPTIONS = dict(
    axis_forward="-Z", axis_up="Y",          # the game's y-up axes, as the import read them
    global_scale=1.0, apply_unit_scale=True,  # undoes the import's centimetre scale
    apply_scale_options="FBX_SCALE_NONE",
    bake_space_transform=False,               # baking breaks the platforms' parent and keys
    object_types={"MESH", "LIGHT", "EMPTY"},
    use_mesh_modifiers=False, mesh_smooth_type="OFF", use_tspace=False,
    use_custom_props=False, add_leaf_bones=False,
    bake_anim=True, bake_anim_use_all_bones=False, bake_anim_use_nla_strips=False,
    bake_anim_use_all_actions=False, bake_anim_force_startend_keying=True,
    bake_anim_step=1.0, bake_anim_simplify_factor=0.0,
    path_mode="STRIP",                        # bare texture file names, as the game expects
    embed_textures=False, batch_mode="OFF", use_selection=False)


# The platforms' loop: frames 0..170 at the file's 10 frames per second (the import sets the
# rate, not the range).
FRAMES = (0, 170)


def main(argv):
    assets, out, files = argv[0], argv[1], argv[2:]
    failed = 0
    for name in files:
        bpy.ops.wm.read_factory_settings(use_empty=True)
        source = os.path.join(assets, name)
        target = os.path.join(out, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        # The import's Animation Offset (1 frame by default) would move every key one frame later,
        # and the export writes Blender's frame numbers as they are: the platforms would run a
        # frame behind the written path.
        imported = bpy.ops.import_scene.fbx(filepath=source, anim_offset=0.0)
        # Blender's FBX import makes every key a Bezier key, which eases the platforms in and out
        # between their stops; the game moves them linearly (Key > Interpolation Mode > Linear).
        for action in bpy.data.actions:
            for curve in action.fcurves:
                for key in curve.keyframe_points:
                    key.interpolation = "LINEAR"
        scene = bpy.context.scene
        scene.frame_start, scene.frame_end = FRAMES
        exported = bpy.ops.export_scene.fbx(filepath=target, **EXPORT_OPTIONS)
        ok = imported == {"FINISHED"} and exported == {"FINISHED"} and os.path.isfile(target)
        failed += not ok
        print("ROUND TRIP %s %s" % (name, "ok" if ok else "FAILED"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[sys.argv.index("--") + 1:]))
