#!/usr/bin/env python3
"""Writes the game's short sound effects as 16-bit mono WAV files.

The sounds are synthesised (no recordings), so they can be rebuilt byte for byte:

  click  a short, bright tick for buttons
  c e g  plucked notes C5, E5 and G5; the battle plays the three together when a run fails

Usage: make_sound_effects.py [OUTPUT_DIR]   (default: content/Resources/SoundEffect)
"""
import math
import os
import struct
import sys
import wave

RATE = 44100


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for s in samples:
            v = max(-1.0, min(1.0, s))
            frames += struct.pack("<h", int(round(v * 32767)))
        w.writeframes(bytes(frames))


def pluck(freq, seconds=0.7, level=0.3):
    """A soft plucked tone: a few harmonics under an exponential decay with a 5 ms attack."""
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.005)
        decay = math.exp(-t * 5.0)
        tone = (math.sin(2 * math.pi * freq * t)
                + 0.35 * math.sin(2 * math.pi * 2 * freq * t) * math.exp(-t * 4.0)
                + 0.12 * math.sin(2 * math.pi * 3 * freq * t) * math.exp(-t * 8.0))
        # Fade the last 20 ms so the file never ends on a step.
        tail = min(1.0, (n - i) / (RATE * 0.02))
        out.append(level * attack * decay * tone * tail)
    return out


def click(seconds=0.04, level=0.5):
    """A tick: a high tone that dies within a few milliseconds over a little deterministic noise."""
    n = int(RATE * seconds)
    out = []
    seed = 12345
    for i in range(n):
        t = i / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / 0x3FFFFFFF - 1.0
        env = math.exp(-t * 180.0)
        tail = min(1.0, (n - i) / (RATE * 0.005))
        out.append(level * env * tail * (0.7 * math.sin(2 * math.pi * 2200 * t) + 0.3 * noise))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "content", "Resources", "SoundEffect")
    out_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else default)
    os.makedirs(out_dir, exist_ok=True)
    sounds = {
        "click": click(),
        "c": pluck(523.25),
        "e": pluck(659.26),
        "g": pluck(783.99),
    }
    for name, samples in sounds.items():
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE:.3f} s")


if __name__ == "__main__":
    main()
