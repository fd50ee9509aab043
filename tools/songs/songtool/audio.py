"""Rendering with FluidSynth, 16-bit WAV handling in plain Python, and OGG encoding with oggenc."""
from __future__ import annotations

import math
import operator
import os
import shutil
import subprocess
import tempfile
import wave
from array import array

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
FULL_SCALE = 32768.0
# Vorbis can overshoot the input's peak a little; a -3 dBFS ceiling keeps the decoded clip clear of
# clipping, and the loudness target keeps songs at a similar level in the menu and the battle.
PEAK_CEILING = 0.708
RMS_TARGET_DBFS = -18.0


class ToolMissing(RuntimeError):
    pass


def need(command: str) -> str:
    path = shutil.which(command)
    if not path:
        raise ToolMissing(f"'{command}' is not installed (Debian packages fluidsynth, fluid-soundfont-gm, vorbis-tools)")
    return path


def render_midi(midi_path: str, wav_path: str, sample_rate: int, sound_font: str = SOUND_FONT) -> None:
    """Fast render: the synthesiser starts at sample 0 with MIDI time 0, so onsets land where the
    timing file says (within one 64-sample synthesis block)."""
    if not os.path.exists(sound_font):
        raise ToolMissing(f"sound font {sound_font} not found (Debian package fluid-soundfont-gm)")
    cmd = [need("fluidsynth"), "-ni", "-q", "-g", "0.5", "-r", str(sample_rate), "-T", "wav", "-O", "s16",
           "-F", wav_path, sound_font, midi_path]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def read_wav(path: str) -> tuple[int, int, array]:
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: expected 16-bit samples")
        channels, rate = w.getnchannels(), w.getframerate()
        samples = array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    return channels, rate, samples


def write_wav(path: str, channels: int, rate: int, samples: array) -> None:
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def fit_length(samples: array, channels: int, frames: int) -> array:
    """Cuts the synthesiser's release tail or pads with silence to exactly `frames` frames."""
    want = frames * channels
    if len(samples) >= want:
        return samples[:want]
    return samples + array("h", bytes(2 * (want - len(samples))))


def fade(samples: array, channels: int, first_frame: int, frames: int, fade_in: bool) -> None:
    """Linear fade over `frames` frames from `first_frame`, in place."""
    for k in range(frames):
        gain = (k + 1) / (frames + 1)
        if not fade_in:
            gain = 1.0 - gain
        base = (first_frame + k) * channels
        for ch in range(channels):
            samples[base + ch] = int(samples[base + ch] * gain)


def downmix(samples: array, channels: int) -> array:
    """Mono: a phone speaker plays the melody just as well, and the clips stay half the size."""
    if channels == 1:
        return samples
    if channels != 2:
        raise ValueError("expected mono or stereo")
    return array("h", map(lambda left, right: (left + right) >> 1, samples[0::2], samples[1::2]))


def measure(samples: array) -> tuple[float, float]:
    """(peak as a fraction of full scale, RMS in dBFS)."""
    if not samples:
        return 0.0, -math.inf
    peak = max(max(samples), -min(samples)) / FULL_SCALE
    energy = sum(map(operator.mul, samples, samples))
    rms = math.sqrt(energy / len(samples)) / FULL_SCALE
    return peak, (20 * math.log10(rms) if rms > 0 else -math.inf)


def normalise(samples: array) -> array:
    peak, rms_db = measure(samples)
    if peak == 0:
        raise ValueError("the rendered audio is silent")
    gain = min(PEAK_CEILING / peak, 10 ** ((RMS_TARGET_DBFS - rms_db) / 20))
    return array("h", [int(x * gain) for x in samples])


def encode_ogg(wav_path: str, ogg_path: str, serial: int, title: str, artist: str, quality: int = 3) -> None:
    # A fixed stream serial (oggenc picks a random one otherwise) keeps rebuilt files byte-identical.
    cmd = [need("oggenc"), "-Q", "-q", str(quality), "-s", str(serial), "-t", title, "-a", artist,
           "-o", ogg_path, wav_path]
    subprocess.run(cmd, check=True)


def decoded_frames(ogg_path: str) -> int | None:
    """Frames the OGG decodes to (None when oggdec is not installed)."""
    if not shutil.which("oggdec"):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "d.wav")
        subprocess.run(["oggdec", "-Q", "-o", out, ogg_path], check=True)
        with wave.open(out, "rb") as w:
            return w.getnframes()
