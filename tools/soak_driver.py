#!/usr/bin/env python3
"""Soak run of the real game: random play input for a while, measured from outside.

Started by tools/soak.sh inside an X server (Xvfb). Starts the game from the repository root,
sends random input to its window through xdotool (held movement keys, the space bar, relative
mouse moves, F1, F2 and E), changes the level once a minute on the menu's Play page (the vault
and a dungeon from a fixed seed by turns), and samples the process every few seconds. Before each sample the
view goes back to where the run started (F1 off, F2 to the spawn, the cursor movement undone), so
every measured frame draws the same view:

- resident memory (VmRSS of /proc/<pid>/status) and CPU time (/proc/<pid>/stat);
- the frame time, measured with the game's own T key: T prints the camera position from inside
  the next frame's event poll, so pressing T again as soon as that line appears and timing the
  second line measures one whole frame. T is always pressed twice, leaving the timer as it was.
  Over the same frame it reads the CPU time all the game's threads spent (/proc/<pid>/task/*/
  schedstat, in nanoseconds).

At the end Escape is pressed and the run is checked: no crash, exit status 0, no "OpenGL Error"
line; resident memory by its trend after the warm-up and the frame's CPU time one-sided
(tools/soak_verdict.py says how), each level's samples judged apart, since the two levels hold
different memory and draw different frames. Prints the numbers (every minute's median resident memory as
the evidence) and exits non-zero when a check fails.

The game runs with a home of its own (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_PICTURES_DIR
in a fresh temporary folder), so the figures never depend on the settings or files of whoever runs
it, and from a play folder beside them whose assets/ links the checkout's, except for a settings
file with dynamic resolution off: with it on, a game that slows down would draw fewer pixels
instead of taking longer, and the frame-time verdict would not see it.
"""

import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import soak_verdict

MOVEMENT_KEYS = ["w", "a", "s", "d", "space", "shift", "ctrl"]
COMMAND_KEYS = ["F1", "F2", "e"]


def settings_without_dynamic_resolution(text):
    """The settings file's text with dynamic resolution switched off, everything else kept."""
    line = re.compile(r"^\s*;?\s*dynamic_resolution\s*=.*$", re.MULTILINE)
    if line.search(text):
        return line.sub("dynamic_resolution = false", text, count=1)
    section = re.compile(r"^\s*\[graphics\]\s*$", re.MULTILINE).search(text)
    if section:
        return text[:section.end()] + "\ndynamic_resolution = false" + text[section.end():]
    kept = text.rstrip("\n")
    return (kept + "\n\n" if kept else "") + "[graphics]\ndynamic_resolution = false\n"


def make_play_folder(checkout, folder):
    """A working directory in `folder` whose assets/ links every entry of the checkout's assets/
    but settings.ini, which is the checkout's with dynamic resolution off. Returns its path."""
    play = os.path.join(folder, "play")
    assets = os.path.join(play, "assets")
    os.makedirs(assets)
    source = os.path.join(checkout, "assets")
    for name in os.listdir(source):
        if name != "settings.ini":
            os.symlink(os.path.join(source, name), os.path.join(assets, name))
    settings = os.path.join(source, "settings.ini")
    text = open(settings, encoding="utf-8").read() if os.path.exists(settings) else ""
    with open(os.path.join(assets, "settings.ini"), "w", encoding="utf-8") as out:
        out.write(settings_without_dynamic_resolution(text))
    return play


class Game:
    def __init__(self, executable, cwd, settings_folder):
        env = dict(os.environ)
        env.setdefault("ALSOFT_DRIVERS", "null")
        env["HOME"] = os.path.join(settings_folder, "home")
        os.makedirs(env["HOME"], exist_ok=True)
        env["XDG_CONFIG_HOME"] = os.path.join(settings_folder, "config")
        env["XDG_DATA_HOME"] = os.path.join(settings_folder, "data")
        env["XDG_PICTURES_DIR"] = os.path.join(settings_folder, "pictures")
        self.process = subprocess.Popen(
            [executable], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, env=env)
        self.lines = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.window = None

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append((time.monotonic(), line))
                self.lock.notify_all()

    def count(self, prefix):
        with self.lock:
            return sum(1 for _, line in self.lines if line.startswith(prefix))

    def wait_for_count(self, prefix, count, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                matching = [t for t, line in self.lines if line.startswith(prefix)]
                if len(matching) >= count:
                    return matching[count - 1]
                remaining = deadline - time.monotonic()
                if remaining <= 0 or self.process.poll() is not None:
                    return None
                self.lock.wait(min(remaining, 0.5))

    def find_window(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.process.poll() is None:
            found = subprocess.run(
                ["xdotool", "search", "--all", "--pid", str(self.process.pid), "--name",
                 "^Umbravault$"], capture_output=True, text=True).stdout.split()
            if found:
                self.window = found[0]
                return True
            time.sleep(0.2)
        return False

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, name):
        self.xdotool("key", "--window", self.window, name)

    def rss_kb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def cpu_ns(self):
        """Time on a CPU of all the game's threads, in nanoseconds (the scheduler's own count)."""
        total = 0
        for task in os.listdir(f"/proc/{self.process.pid}/task"):
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/schedstat") as stat:
                    total += int(stat.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended meanwhile
        return total

    def frame_time(self, timeout=60):
        """One frame's duration and the CPU time the game spent on it, in seconds, or None if
        the game stopped answering."""
        seen = self.count("vec3(")
        self.key("t")
        if self.wait_for_count("vec3(", seen + 1, timeout) is None:
            return None
        start = time.monotonic()
        start_cpu = self.cpu_ns()
        self.key("t")
        second = self.wait_for_count("vec3(", seen + 2, timeout)
        if second is None:
            return None
        return second - start, (self.cpu_ns() - start_cpu) / 1e9


# The vertical cursor movement the input keeps within, in pixels either way from where the run
# started: the view's pitch stops at straight up and down (about 1000 pixels at the shipped
# sensitivity), and a movement lost at that stop could not be undone.
PITCH_ROOM = 500


class View:
    """What the random input did to the view since the last measured frame: the cursor movement
    sent and whether the free camera (F1) is on, so that it can be undone."""

    def __init__(self):
        self.x = 0
        self.y = 0
        self.free_camera = False

    def back_to_start(self, game):
        """The player camera at the spawn looking as at the start of the run: F1 back if the free
        camera is on, F2 (a new run at the spawn) and the cursor movement undone. Each measured
        frame then draws the same view, whose cost does not depend on where the input wandered."""
        if self.free_camera:
            game.key("F1")
            self.free_camera = False
        game.key("F2")
        if self.x or self.y:
            game.xdotool("mousemove_relative", "--", str(-self.x), str(-self.y))
        self.x = self.y = 0


def random_input(game, rng, held, view):
    roll = rng.random()
    if roll < 0.45:
        key = rng.choice(MOVEMENT_KEYS)
        if key in held:
            game.xdotool("keyup", "--window", game.window, key)
            held.discard(key)
        else:
            game.xdotool("keydown", "--window", game.window, key)
            held.add(key)
    elif roll < 0.85:
        dx = rng.randint(-120, 120)
        dy = max(-PITCH_ROOM - view.y, min(PITCH_ROOM - view.y, rng.randint(-60, 60)))
        game.xdotool("mousemove_relative", "--", str(dx), str(dy))
        view.x += dx
        view.y += dy
    else:
        key = rng.choice(COMMAND_KEYS)
        game.key(key)
        if key == "F1":
            view.free_camera = not view.free_camera


# The dungeon the soak plays by turns with the vault.
DUNGEON_SEED = "424242"


def release_held(game, held):
    for key in list(held):
        game.xdotool("keyup", "--window", game.window, key)
    held.clear()


def change_level(game, to_dungeon):
    """Chooses the other level on the menu's Play page (main page: Resume, Restart run, Play;
    Play page: The Vault, Dungeon of the day, New dungeon, Enter seed). Returns once the dungeon
    is proven and playing, or after a pause for the vault, which loads on the next frames."""
    for key in ["F10", "Down", "Down", "Return"]:
        game.key(key)
    if to_dungeon:
        proven = game.count("Dungeon " + DUNGEON_SEED + " is proven")
        for key in ["Down", "Down", "Down", "Return", *DUNGEON_SEED, "Return"]:
            game.key(key)
        return game.wait_for_count("Dungeon " + DUNGEON_SEED + " is proven", proven + 1, 120)
    game.key("Return")
    time.sleep(3.0)
    return True


def print_verdict(samples):
    """Prints every minute's median resident memory and the verdict's figures; returns the
    failures. Samples: (seconds since start, rss kB, cpu s, frame time s, frame cpu s)."""
    minutes = {}
    for sample in samples:
        minutes.setdefault(int(sample[0] // 60), []).append(sample[1])
    if minutes:
        print("rss per minute (median kB): " +
              ", ".join(f"{m + 1}:{statistics.median(v):.0f}" for m, v in sorted(minutes.items())),
              flush=True)
    lines, failures = soak_verdict.judge(
        [soak_verdict.Sample(s[0], s[1], s[3], s[4]) for s in samples])
    for line in lines:
        print(line, flush=True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executable", required=True)
    parser.add_argument("--cwd", required=True, help="working directory holding assets/")
    parser.add_argument("--minutes", type=float, default=20.0)
    parser.add_argument("--sample-seconds", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()

    rng = random.Random(args.seed)
    threads = os.environ.get("LP_NUM_THREADS")
    print(f"soak: {args.minutes} minutes, seed {args.seed}, LP_NUM_THREADS="
          f"{threads if threads is not None else 'unset (the driver threads: one per core)'}",
          flush=True)
    settings_folder = tempfile.TemporaryDirectory(prefix="umbra-soak-settings-")
    play = make_play_folder(os.path.abspath(args.cwd), settings_folder.name)
    print("soak: dynamic resolution off (the frame time is judged at a fixed level)", flush=True)
    game = Game(os.path.abspath(args.executable), play, settings_folder.name)
    started = time.monotonic()
    if not game.find_window():
        print("FAIL: the game window never appeared", flush=True)
        game.process.kill()
        return 1
    # The cursor is captured only while the window has the focus; Xvfb has no window manager.
    game.xdotool("windowfocus", "--sync", game.window)

    samples = {"vault": [], "dungeon": []}  # (seconds, rss kB, cpu s, frame s, frame cpu s)
    level = "vault"
    next_change = time.monotonic() + 60.0
    held = set()
    view = View()
    failures = []
    end = started + args.minutes * 60.0
    next_sample = time.monotonic()
    while time.monotonic() < end:
        if game.process.poll() is not None:
            failures.append(f"the game ended during the run with status {game.process.returncode}")
            break
        if time.monotonic() >= next_change:
            release_held(game, held)
            view.back_to_start(game)
            to_dungeon = level == "vault"
            if not change_level(game, to_dungeon):
                failures.append("the dungeon chosen on the Play page never played")
                break
            level = "dungeon" if to_dungeon else "vault"
            print(f"soak: now playing the {level}", flush=True)
            next_change = time.monotonic() + 60.0
            next_sample = time.monotonic()
        if time.monotonic() >= next_sample:
            release_held(game, held)  # a measured frame without half-finished input
            view.back_to_start(game)
            frame = game.frame_time()
            if frame is None:
                failures.append("the game stopped answering the T key (hang or crash)")
                break
            sample = (time.monotonic() - started, game.rss_kb(), game.cpu_seconds()) + frame
            samples[level].append(sample)
            print("t=%6.0fs rss=%7d kB cpu=%7.1fs frame=%.3fs (cpu %.3fs)" % sample, flush=True)
            next_sample = time.monotonic() + args.sample_seconds
        random_input(game, rng, held, view)
        time.sleep(rng.uniform(0.05, 0.6))

    for key in held:
        game.xdotool("keyup", "--window", game.window, key)
    if game.process.poll() is None:
        game.key("Escape")
        try:
            game.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            failures.append("the game did not end within 2 minutes of Escape")
            game.process.kill()
            game.process.wait()
    game.reader.join(timeout=5)
    status = game.process.returncode
    if status != 0 and not any("ended during" in f for f in failures):
        failures.append(f"exit status {status} after Escape (negative: signal)")

    with game.lock:
        lines = [line for _, line in game.lines]
    gl_errors = [line for line in lines if "OpenGL Error" in line]
    if gl_errors:
        failures.append(f"{len(gl_errors)} OpenGL Error lines, first: {gl_errors[0]}")
    reports = [line for line in lines if "Sanitizer" in line or "runtime error:" in line]
    if reports:
        failures.append(f"sanitizer report: {reports[0]}")

    for name, taken in samples.items():
        if not taken:
            continue
        print(f"{name}: {len(taken)} samples", flush=True)
        failures += [f"{name}: {failure}" for failure in print_verdict(taken)]
    every = sorted(samples["vault"] + samples["dungeon"])
    if len(every) >= 2:
        cpu = every[-1][2] - every[0][2]
        wall = every[-1][0] - every[0][0]
        print(f"cpu: {cpu:.0f}s over {wall:.0f}s of wall clock")

    print(f"{len(lines)} lines printed, exit status {status}")
    for failure in failures:
        print("FAIL: " + failure)
    print("soak: " + ("FAILED" if failures else "passed"), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
