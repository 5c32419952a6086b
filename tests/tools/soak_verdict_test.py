"""The soak run's verdict (tools/soak_verdict.py): on fixed samples whose figures are worked out
by hand, and on runs built sample by sample (every ten seconds for twenty minutes, resident
memory as a line plus a swing up and down from one sample to the next, the size of a sound run's,
frame CPU time flat but for the last third's change). And the soak's own settings file
(tools/soak_driver.py): dynamic resolution off, everything else as the checkout's."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import soak_driver  # noqa: E402
import soak_verdict  # noqa: E402

MINUTES = 20


def run(slope_kb_per_minute, swing_kb=2100.0, warm_up_rise_kb=0.0, last_third_change=0.0):
    """Samples of a run whose memory after the warm-up follows the slope with a swing of
    +-swing_kb around it, rising by warm_up_rise_kb in the first six minutes (a driver cache
    filling), and whose frame CPU time changes by last_third_change in the last third."""
    samples = []
    count = MINUTES * 6
    for i in range(count):
        seconds = 10.0 * i
        minute = seconds / 60.0
        rss = 182.8 * 1024 + slope_kb_per_minute * (minute - 13.0)
        rss += swing_kb if i % 2 else -swing_kb
        if minute < 6.0:
            rss -= warm_up_rise_kb * (6.0 - minute) / 6.0
        frame = 0.45 * (1.0 + last_third_change if i >= 2 * count // 3 else 1.0)
        samples.append(soak_verdict.Sample(seconds, rss, frame * 2.0, frame))
    return samples


class SoakVerdict(unittest.TestCase):
    def test_fixed_samples(self):
        # Memory after the warm-up at minutes 6 to 11: 1000, 1300, 1100, 1400, 1200, 1500 kB over
        # a base. Least squares: x - 8.5 = -2.5 .. 2.5, y - 1250 = -250, 50, -150, 150, -50, 250;
        # the sum of products 1250 over the sum of squares 17.5 gives 71.4 kB a minute; the
        # residuals run from -157.1 to +157.1, a band of 314 kB. The nine samples' frame CPU times
        # (minutes 1 to 3 before the warm-up, then 6 to 11) have a middle-third median of 0.400 s
        # and a last-third one of 0.450 s: 12.5% slower.
        base = 180 * 1024
        memory = [1000, 1300, 1100, 1400, 1200, 1500]
        frames = [0.40, 0.41, 0.39, 0.40, 0.42, 0.38, 0.44, 0.45, 0.46]
        cases = [
            # (what, extra kB a minute, frame times, failures, line fragments)
            ("a sound run", 0.0, [0.40] * 9, [],
             ["slope +71 kB a minute (limit 200)", "band round it 0.3 MB",
              "middle third 0.400s, last third 0.400s (+0.0%, limit +10%)"]),
            ("a leak and slower frames", 250.0, frames,
             ["resident memory rose by 321 kB a minute after the warm-up",
              "frame time (game's CPU) slowed down: 0.400s -> 0.450s"],
             ["slope +321 kB a minute", "(+12.5%, limit +10%)"]),
        ]
        for what, leak, frame_times, expected, fragments in cases:
            with self.subTest(what):
                minutes = [1, 2, 3, 6, 7, 8, 9, 10, 11]
                rss = [base] * 3 + [base + kb + leak * i for i, kb in enumerate(memory)]
                samples = [soak_verdict.Sample(60.0 * m, kb, 2.0 * f, f)
                           for m, kb, f in zip(minutes, rss, frame_times)]
                lines, failures = soak_verdict.judge(samples)
                self.assertEqual(failures, expected, "\n".join(lines))
                text = "\n".join(lines)
                for fragment in fragments:
                    self.assertIn(fragment, text)

    def test_cases(self):
        cases = [
            # (what, run, the failures' beginnings)
            ("a flat run", run(0.0), []),
            ("a leak of 300 kB a minute under the same swing", run(300.0),
             ["resident memory rose"]),
            ("a leak of 300 kB a minute without swing", run(300.0, swing_kb=0.0),
             ["resident memory rose"]),
            ("a leak of 1 MB a minute", run(1024.0), ["resident memory rose"]),
            ("memory shrinking after the warm-up", run(-300.0), []),
            ("a cache that fills in the first six minutes", run(0.0, warm_up_rise_kb=20_000.0),
             []),
            ("a swing of 20 MB", run(0.0, swing_kb=10_240.0), ["resident memory swung"]),
            ("frames 11.8% faster at the end", run(0.0, last_third_change=-0.118), []),
            ("frames 30% faster at the end", run(0.0, last_third_change=-0.3), []),
            ("frames 9% slower at the end", run(0.0, last_third_change=0.09), []),
            ("frames 12% slower at the end", run(0.0, last_third_change=0.12),
             ["frame time (game's CPU) slowed down"]),
            ("a leak and slower frames", run(400.0, last_third_change=0.2),
             ["resident memory rose", "frame time (game's CPU) slowed down"]),
        ]
        for what, samples, expected in cases:
            with self.subTest(what):
                lines, failures = soak_verdict.judge(samples)
                self.assertEqual(len(failures), len(expected), "\n".join(lines + failures))
                for failure, beginning in zip(failures, expected):
                    self.assertTrue(failure.startswith(beginning), failure)

    def test_a_run_too_short_to_judge_memory(self):
        # Ten minutes leave four after the warm-up: a steep rise is printed, not judged.
        samples = [s for s in run(2048.0) if s.seconds < 600.0]
        lines, failures = soak_verdict.judge_memory(samples)
        self.assertEqual(failures, [])
        self.assertIn("too short", lines[0])


class SoakSettings(unittest.TestCase):
    def test_dynamic_resolution_is_off_and_the_rest_kept(self):
        cases = [
            ("the key on", "[graphics]\nantialiasing = 4\ndynamic_resolution = true\n",
             "[graphics]\nantialiasing = 4\ndynamic_resolution = false\n"),
            ("the key commented out", "[graphics]\n;dynamic_resolution = true\ntarget_fps = 30\n",
             "[graphics]\ndynamic_resolution = false\ntarget_fps = 30\n"),
            ("no key", "[window]\nwidth = 640\n[graphics]\nantialiasing = 2\n",
             "[window]\nwidth = 640\n[graphics]\ndynamic_resolution = false\nantialiasing = 2\n"),
            ("no section", "[window]\nwidth = 640\n",
             "[window]\nwidth = 640\n\n[graphics]\ndynamic_resolution = false\n"),
            ("no file", "", "[graphics]\ndynamic_resolution = false\n"),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(soak_driver.settings_without_dynamic_resolution(text), expected)

    def test_the_shipped_settings(self):
        checkout = os.path.join(os.path.dirname(__file__), "..", "..")
        with open(os.path.join(checkout, "assets", "settings.ini"), encoding="utf-8") as f:
            text = soak_driver.settings_without_dynamic_resolution(f.read())
        self.assertIn("\ndynamic_resolution = false\n", text)
        self.assertNotIn("dynamic_resolution = true", text)


if __name__ == "__main__":
    unittest.main()
