#!/usr/bin/env python3
"""Generates the game's sounds with sox (and a little Python for the torch's crackle pops).

    python3 tools/sounds.py [assets directory]      (default: assets/ beside tools/)

Writes audio/Music.mp3 (a calm dungeon ambience of about a minute that loops), audio/Torch.wav
(a mono crackle loop: 3D sounds must be mono), both cut with a cross-faded seam, and the short effects Step.wav, Jump.wav,
Landing.wav and heavyDoor.wav. sox runs with -R (repeatable random numbers), so every run gives
the same files. Writing MP3 needs sox's MP3 format handler (Debian libsox-fmt-mp3).
"""

import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100


def sox(*args):
    subprocess.run(["sox", "-R", "-V1"] + [str(a) for a in args], check=True)


def _rand(i, seed):
    h = (i * 2654435761 + seed * 40503) & 0xFFFFFFFF
    h = ((h ^ (h >> 15)) * 2246822519) & 0xFFFFFFFF
    return ((h ^ (h >> 13)) & 0xFFFFFFFF) / 4294967295.0


def seamless_loop(source, target, length, overlap, tmp, extra=()):
    """Cuts `length` seconds from `source` (which runs `overlap` seconds longer) into a loop
    whose seam cannot be heard: the extra tail is faded out over the faded-in head."""
    part = lambda name: os.path.join(tmp, name)
    sox(source, part("loop_head.wav"), "trim", 0, overlap, "fade", "t", overlap)
    sox(source, part("loop_tail.wav"), "trim", length, overlap, "fade", "t", 0, overlap, overlap)
    sox(source, part("loop_body.wav"), "trim", overlap, length - overlap)
    sox("-m", part("loop_head.wav"), part("loop_tail.wav"), part("loop_seam.wav"))
    sox(part("loop_seam.wav"), part("loop_body.wav"), *extra, target)


def crackle_pops(path, seconds, seed):
    """Sparse decaying pops of random size: the snapping of burning wood."""
    count = int(RATE * seconds)
    samples = [0.0] * count
    t = 0
    i = 0
    while True:
        # gaps of 20 to 250 ms, now and then a quick burst
        t += int(RATE * (0.02 + 0.23 * _rand(i, seed) ** 2))
        if t >= count - RATE // 10:
            break
        size = 0.15 + 0.85 * _rand(i, seed + 1) ** 3
        length = int(RATE * (0.002 + 0.01 * _rand(i, seed + 2)))
        for k in range(length):
            noise = _rand(i * 1000 + k, seed + 3) * 2 - 1
            samples[t + k] += noise * size * (1 - k / length) ** 2
        i += 1
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000))
                               for s in samples))


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    audio = os.path.join(root, "audio")
    os.makedirs(audio, exist_ok=True)
    mono = ["-r", RATE, "-c", 1, "-b", 16]
    with tempfile.TemporaryDirectory() as tmp:
        part = lambda name: os.path.join(tmp, name)

        # Torch: a low roar of the flame under crackle pops; starts and ends quiet so it loops.
        crackle_pops(part("pops.wav"), 4.5, 7)
        sox("-n", *mono, part("roar.wav"), "synth", 4.5, "brownnoise", "lowpass", 500,
            "tremolo", 3.1, 30, "vol", 0.35)
        sox("-m", part("roar.wav"), part("pops.wav"), *mono, part("torch_raw.wav"),
            "highpass", 60, "norm", -3)
        seamless_loop(part("torch_raw.wav"), os.path.join(audio, "Torch.wav"), 4.0, 0.5, tmp)

        # Step: a short muffled scuff on stone.
        sox("-n", *mono, os.path.join(audio, "Step.wav"), "synth", 0.18, "brownnoise",
            "lowpass", 700, "highpass", 80, "fade", "q", 0.004, 0.18, 0.16, "norm", -6)

        # Jump: a quick rising whoosh of air.
        sox("-n", *mono, part("whoosh.wav"), "synth", 0.35, "pinknoise",
            "synth", 0.35, "sine", "amod", "2-12", "bandpass", 900, 1.2,
            "fade", "q", 0.08, 0.35, 0.22, "norm", -8)
        sox("-n", *mono, part("breath.wav"), "synth", 0.3, "sine", "140-220", "fade", "q",
            0.02, 0.3, 0.25, "vol", 0.15)
        sox("-m", part("whoosh.wav"), part("breath.wav"), *mono,
            os.path.join(audio, "Jump.wav"), "norm", -6)

        # Landing: a heavy thud with a little grit.
        sox("-n", *mono, part("thud.wav"), "synth", 0.4, "sine", "90-38", "fade", "q", 0.003,
            0.4, 0.35, "vol", 0.8)
        sox("-n", *mono, part("grit.wav"), "synth", 0.25, "brownnoise", "lowpass", 1200,
            "fade", "q", 0.002, 0.25, 0.22, "vol", 0.5)
        sox("-m", part("thud.wav"), part("grit.wav"), *mono,
            os.path.join(audio, "Landing.wav"), "norm", -3)

        # Heavy door: a groaning hinge over a stone rumble, ending in a deep slam.
        sox("-n", *mono, part("creak.wav"), "synth", 2.4, "sawtooth", "70-52", "tremolo", 11,
            60, "lowpass", 900, "fade", "q", 0.3, 2.4, 0.4, "vol", 0.35)
        sox("-n", *mono, part("rumble.wav"), "synth", 2.4, "brownnoise", "lowpass", 180,
            "fade", "q", 0.4, 2.4, 0.3, "vol", 0.7)
        sox("-n", *mono, part("slam.wav"), "synth", 1.2, "sine", "60-30", "fade", "q", 0.005,
            1.2, 1.1, "pad", 2.2, 0)
        sox("-m", part("creak.wav"), part("rumble.wav"), part("slam.wav"), *mono,
            os.path.join(audio, "heavyDoor.wav"), "reverb", 40, 50, 80, "norm", -2)

        # Music: a drone of fifths under a slow wind, with sparse bell notes, in a large hall.
        stereo = ["-r", RATE, "-c", 2, "-b", 16]
        length = 64.0
        overlap = 4.0
        span = length + overlap
        sox("-n", *stereo, part("drone.wav"), "synth", span, "sine", 55, "sine", 82.41,
            "tremolo", 0.125, 35, "vol", 0.3)
        sox("-n", *stereo, part("drone2.wav"), "synth", span, "sine", 110.3, "sine", 164.2,
            "tremolo", 0.0625, 60, "vol", 0.12)
        sox("-n", *stereo, part("wind.wav"), "synth", span, "pinknoise", "lowpass", 350,
            "tremolo", 0.0625, 70, "vol", 0.12)
        bells = []
        # (start second, note in Hz): an A minor figure, spread over the minute
        for k, (start, note) in enumerate([(4, 440), (10, 523.25), (17, 329.63), (24, 392),
                                           (32, 440), (38, 493.88), (45, 329.63), (52, 220)]):
            name = part("bell%d.wav" % k)
            sox("-n", *stereo, name, "synth", 5.0, "pluck", note, "synth", 5.0, "sine",
                "fmod", note * 2.01, "fade", "q", 0.01, 5.0, 4.6, "vol", 0.18, "pad", start,
                0)
            bells.append(name)
        sox("-m", part("drone.wav"), part("drone2.wav"), part("wind.wav"), *bells, *stereo,
            part("mix.wav"), "reverb", 70, 50, 100, "trim", 0, span, "norm", -4)
        seamless_loop(part("mix.wav"), part("loop.wav"), length, overlap, tmp)
        sox(part("loop.wav"), "-C", 96, os.path.join(audio, "Music.mp3"))
    for name in ("Music.mp3", "Torch.wav", "Step.wav", "Jump.wav", "Landing.wav",
                 "heavyDoor.wav"):
        print("wrote audio/%s (%d bytes)" % (name, os.path.getsize(os.path.join(audio, name))))


if __name__ == "__main__":
    main(sys.argv)
