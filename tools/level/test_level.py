"""Tests of the level generator: the output is the committed files, byte for byte, on every run,
and the route's numbers follow the platforms and the jump simulator. The rules of a level and
their faults are the game's own tests (tests/level/level_rules_test.cpp).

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

import dungeon  # noqa: E402
import generate  # noqa: E402

ASSETS = os.path.join(HERE, "..", "..", "assets")
OUTPUTS = ["scenes/dungeon/dungeonMain.fbx", "scenes/dungeon/dungeonSide.fbx",
           "scenes/dungeon/movingPlatforms.fbx", "scenes/dungeon/lights.fbx", "items/key.fbx",
           "scenes/dungeon/level.ini"]


def platform(level, name):
    return next(p for p in level.platforms if p.name == name)


class ShippedLevel(unittest.TestCase):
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


if __name__ == "__main__":
    unittest.main()
