"""The soak run's verdict (tools/soak_verdict.py) on runs built sample by sample: every ten
seconds for twenty minutes, resident memory as a line plus a swing up and down from one sample to
the next (the size of a sound run's), frame CPU time flat but for the last third's change."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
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
    def test_the_figures_of_a_sound_run(self):
        # The 20-minute run with the driver's threads: 179.7 to 185.9 MB after minute 6, a slope of
        # +0.15 MB a minute, the frame's CPU time 11.8% lower in the last third. The old verdict
        # failed it on both counts.
        samples = run(slope_kb_per_minute=0.15 * 1024, warm_up_rise_kb=3300.0,
                      last_third_change=-0.118)
        judged = [s.rss_kb for s in samples if s.seconds >= 360.0]
        self.assertAlmostEqual(min(judged) / 1024, 179.7, delta=0.15)
        self.assertAlmostEqual(max(judged) / 1024, 185.9, delta=0.15)
        slope = soak_verdict.least_squares_slope(
            [(s.seconds / 60.0, s.rss_kb) for s in samples if s.seconds >= 360.0])
        self.assertAlmostEqual(slope / 1024, 0.15, delta=0.02)
        lines, failures = soak_verdict.judge(samples)
        self.assertEqual(failures, [], "\n".join(lines))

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


if __name__ == "__main__":
    unittest.main()
