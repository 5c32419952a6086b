"""Tests of the level generator: the shipped description passes its checks, each check catches
the fault it is there for, and the output is the committed files, byte for byte, on every run.

    python3 -m unittest discover -s tools/level -p "test_*.py"
"""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import checks  # noqa: E402
import dungeon  # noqa: E402
import generate  # noqa: E402
from shapes import arch, box, closed_surface_faults  # noqa: E402

ASSETS = os.path.join(HERE, "..", "..", "assets")
OUTPUTS = ["scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
           "scenes/dungeon/movingPlatforms.fbx", "scenes/dungeon/lights.fbx", "items/key.fbx",
           "scenes/dungeon/level.ini"]


def faults_of(level):
    return checks.all_faults(level, [])


def move_ledge(level, name, offset):
    """Moves a ledge's collision box (and its record) by `offset`."""
    lo, hi = level.ledges[name]
    lo = tuple(a + d for a, d in zip(lo, offset))
    hi = tuple(a + d for a, d in zip(hi, offset))
    level.ledges[name] = (lo, hi)
    for scene_file in level.files:
        for i, (solid_name, _) in enumerate(scene_file.collision):
            if solid_name == name:
                scene_file.collision[i] = (name, box(lo, hi))


def platform(level, name):
    return next(p for p in level.platforms if p.name == name)


class ShippedLevel(unittest.TestCase):
    def test_passes_every_check(self):
        self.assertEqual(faults_of(dungeon.build()), [])

    def test_output_is_the_committed_files_on_every_run(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            for out in (first, second):
                subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--out", out],
                               check=True, stdout=subprocess.DEVNULL)
            for path in OUTPUTS:
                self.assertTrue(filecmp.cmp(os.path.join(first, path),
                                            os.path.join(second, path), shallow=False), path)
                self.assertTrue(filecmp.cmp(os.path.join(first, path),
                                            os.path.join(ASSETS, path), shallow=False),
                                path + " differs from the committed file: run make_assets.sh")


class Description(unittest.TestCase):
    def test_numbers_have_one_spelling(self):
        for value, text in ((0.0, "0"), (-0.0, "0"), (-1e-7, "0"), (15.05, "15.05"),
                            (-15.699999999, "-15.7"), (42.000000001, "42"), (1 / 3, "0.3333")):
            self.assertEqual(generate.number(value), text)

    def test_route_follows_the_platforms_and_the_jump_simulator(self):
        level = dungeon.build()
        lines = generate.route_lines(level)
        # a ride ends on the platform's top at the start of its window
        self.assertIn("ride liftHall 92 120 15.05", lines)
        # E1 -> E2: the west wall stops the full charge against it, on E2's top
        self.assertIn("jump -15.7 -9.5 19", lines)
        lift = platform(level, "liftHall")
        lift.keys = [(t, (x, y + 1.0 if t >= 90 and t <= 130 else y, z))
                     for t, (x, y, z) in lift.keys]
        self.assertIn("ride liftHall 92 120 16.05", generate.route_lines(level))


class ChecksCatchFaults(unittest.TestCase):
    """Each case breaks one rule of a good level and expects the check that guards it."""

    def assertFault(self, level, words):
        faults = faults_of(level)
        self.assertTrue(any(all(w in f for w in words) for f in faults),
                        "expected a fault with %r, got %r" % (words, faults))

    def test_platform_through_a_ledge(self):
        level = dungeon.build()
        lift = platform(level, "liftHall")
        lift.keys = [(t, (x, y, z - 1.0)) for t, (x, y, z) in lift.keys]
        self.assertFault(level, ["liftHall", "E1"])

    def test_platform_under_an_overhang(self):
        level = dungeon.build()
        level.solid(level.files[0], None, (-2, 18, -4), (2, 19, 0))
        self.assertFault(level, ["liftHall", "meets the solid"])

    def test_loop_that_does_not_close(self):
        level = dungeon.build()
        ferry = platform(level, "ferryWest")
        t, (x, y, z) = ferry.keys[-1]
        ferry.keys[-1] = (t, (x, y, z - 0.5))
        self.assertFault(level, ["ferryWest", "170 must equal"])

    def test_platform_stopping_out_of_reach(self):
        level = dungeon.build()
        ferry = platform(level, "ferryGallery")
        ferry.keys = [(t, (x, y, z - 1.0)) if z > -10 else (t, (x, y, z))
                      for t, (x, y, z) in ferry.keys]
        self.assertFault(level, ["ferryGallery", "gallery"])

    def test_platform_stopping_above_its_ledge(self):
        level = dungeon.build()
        lift = platform(level, "liftNorth")
        lift.keys = [(t, (x, y + 0.3 if y > 30 else y, z)) for t, (x, y, z) in lift.keys]
        self.assertFault(level, ["liftNorth", "above E5"])

    def test_jump_too_far(self):
        level = dungeon.build()
        move_ledge(level, "E2", (-9.0, 0, 0))
        self.assertFault(level, ["jump E1->E2"])

    def test_gap_too_wide(self):
        level = dungeon.build()
        move_ledge(level, "E4", (10.0, 0, 0))
        self.assertFault(level, ["jump E3->E4", "gap"])

    def test_jump_too_high(self):
        level = dungeon.build()
        move_ledge(level, "E6", (0, 2.0, 0))
        self.assertFault(level, ["jump E5->E6", "climbs"])

    def test_ceiling_over_a_take_off(self):
        level = dungeon.build()
        level.solid(level.files[0], None, (-6, 25, -11), (-4, 26, -8))
        self.assertFault(level, ["jump E1->E2", "13 units"])

    def test_key_ledge_at_the_wrong_height(self):
        level = dungeon.build()
        move_ledge(level, "K", (0, -3.0, 0))
        self.assertFault(level, ["key zone"])

    def test_too_few_shadow_torches(self):
        level = dungeon.build()
        level.lights = [l for l in level.lights if "glow" in l.name or "hall" in l.name]
        self.assertFault(level, ["shadow-casting torches"])

    def test_flame_inside_a_wall(self):
        level = dungeon.build()
        level.lights[0].position = (-10.5, 7, 14)
        self.assertFault(level, [level.lights[0].name, "inside a solid"])

    def test_solids_sharing_an_edge(self):
        level = dungeon.build()
        material = level.files[1].materials[0]
        material.solids += [box((30, 0, 0), (31, 1, 1)), box((31, 0, 0), (32, 1, 1))]
        self.assertFault(level, [material.name, "edge"])

    def test_inside_out_solid(self):
        level = dungeon.build()
        solid = box((30, 0, 0), (31, 1, 1))
        solid.polygons = [list(reversed(p)) for p in solid.polygons]
        level.files[1].materials[0].solids.append(solid)
        self.assertFault(level, ["inside out"])


class Shapes(unittest.TestCase):
    def test_box_and_arch_are_closed(self):
        self.assertEqual(closed_surface_faults([box((0, 0, 0), (1, 2, 3))]), [])
        self.assertEqual(closed_surface_faults([arch((0, 6), (4, 5), 3.6, 4, 10)]), [])

    def test_an_open_surface_is_reported(self):
        solid = box((0, 0, 0), (1, 1, 1))
        solid.polygons.pop()
        self.assertNotEqual(closed_surface_faults([solid]), [])


if __name__ == "__main__":
    unittest.main()
