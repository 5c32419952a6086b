"""The soak run's verdict on resident memory and frame time (tools/soak_driver.py).

Memory is judged by its trend once the run has warmed up: resident memory moves by several MB
from frame to frame (driver buffers, decoded sounds coming and going) and the driver's caches fill
during the first minutes, so neither one sample nor the distance between two minutes says whether
the game leaks. After the warm-up, a straight line fitted by least squares to every sample gives
the growth per minute, and the band (the widest spread of the samples round that line) bounds
the swing. A
leak of a few hundred kB a minute rises past the slope limit; a sound run's noise averages out.

Frame time is judged one-sided: the median CPU time the game spends on a frame in the last third
of the run against the middle third's. Only slower is a fault; a run that speeds up (caches warm,
other processes leave the cores) is sound.
"""

import statistics
from dataclasses import dataclass


@dataclass(frozen=True)
class Limits:
    warm_up_seconds: float = 360.0     # samples before this are not judged (six minutes)
    min_judged_seconds: float = 300.0  # a shorter stretch after the warm-up is not judged
    slope_kb_per_minute: float = 200.0
    band_kb: float = 12 * 1024
    frame_slower: float = 0.10         # last third at most this much slower than the middle


@dataclass(frozen=True)
class Sample:
    seconds: float       # since the start of the run
    rss_kb: float
    frame_s: float       # one frame, wall clock
    frame_cpu_s: float   # the CPU time the game's threads spent on that frame


def least_squares_slope(points):
    """The slope of the straight line fitted to (x, y) points by least squares."""
    return statistics.linear_regression([x for x, _ in points], [y for _, y in points]).slope


def judge_memory(samples, limits=Limits()):
    """Returns (lines to print, failures) for resident memory."""
    judged = [s for s in samples if s.seconds >= limits.warm_up_seconds]
    if len(judged) < 3 or judged[-1].seconds - judged[0].seconds < limits.min_judged_seconds:
        return [f"rss: run too short to judge (needs {limits.min_judged_seconds / 60:.0f} "
                f"minutes after the first {limits.warm_up_seconds / 60:.0f})"], []
    points = [(s.seconds / 60.0, s.rss_kb) for s in judged]
    slope = least_squares_slope(points)
    mean_x = statistics.fmean(x for x, _ in points)
    mean_y = statistics.fmean(y for _, y in points)
    residuals = [y - (mean_y + slope * (x - mean_x)) for x, y in points]
    band = max(residuals) - min(residuals)
    low = min(s.rss_kb for s in judged)
    high = max(s.rss_kb for s in judged)
    lines = [f"rss after minute {limits.warm_up_seconds / 60:.0f}: {low / 1024:.1f} to "
             f"{high / 1024:.1f} MB; slope {slope:+.0f} kB a minute (limit "
             f"{limits.slope_kb_per_minute:.0f}), band round it {band / 1024:.1f} MB (limit "
             f"{limits.band_kb / 1024:.1f} MB)"]
    failures = []
    if slope > limits.slope_kb_per_minute:
        failures.append(f"resident memory rose by {slope:.0f} kB a minute after the warm-up")
    if band > limits.band_kb:
        failures.append(f"resident memory swung over {band / 1024:.1f} MB round its trend after "
                        f"the warm-up")
    return lines, failures


def judge_frames(samples, limits=Limits()):
    """Returns (lines to print, failures) for the frame time. Only the CPU time is judged: on a
    shared machine the wall clock also counts other processes' turns on the cores."""
    lines, failures = [], []
    for name, value, judged in (("frame time (wall clock)", lambda s: s.frame_s, False),
                                ("frame time (game's CPU)", lambda s: s.frame_cpu_s, True)):
        frames = [value(s) for s in samples if s.seconds >= 60.0]
        if len(frames) < 6:
            continue
        third = len(frames) // 3
        middle = statistics.median(frames[third:2 * third])
        last = statistics.median(frames[2 * third:])
        change = (last - middle) / middle
        lines.append(f"{name}: median {statistics.median(frames):.3f}s, min {min(frames):.3f}s, "
                     f"max {max(frames):.3f}s; middle third {middle:.3f}s, last third "
                     f"{last:.3f}s ({100.0 * change:+.1f}%"
                     f"{f', limit +{100 * limits.frame_slower:.0f}%' if judged else ', not judged'})")
        if judged and change > limits.frame_slower:
            failures.append(f"{name} slowed down: {middle:.3f}s -> {last:.3f}s")
    return lines, failures


def judge(samples, limits=Limits()):
    """The whole verdict on memory and frame time: (lines to print, failures)."""
    memory_lines, memory_failures = judge_memory(samples, limits)
    frame_lines, frame_failures = judge_frames(samples, limits)
    return memory_lines + frame_lines, memory_failures + frame_failures
