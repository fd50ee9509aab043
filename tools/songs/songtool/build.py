"""Builds one song folder from a melody file, and the song list from all of them.

Output layout, one folder per song, files at their resource paths (without extension) so a package
tool can copy the folder as it is:

    <out>/<name>/Music/<name>.ogg          the song's clip (for the template "Music/Music_<name>")
    <out>/<name>/Music/<name>.timing.json  its timing file, event track "Level_<name>"
    <out>/<name>/MP3/<name>.ogg            preview clip, resource "MP3/<name>"
    <out>/<name>/Icon/<name>.png           icon, resource "Icon/<name>"
    <out>/<name>/<name>.mid                the MIDI the audio was rendered from
    <out>/<name>/song.json                 what the folder holds, the Music row, a chart summary
"""
from __future__ import annotations

import hashlib
import json
import os
import tempfile
from fractions import Fraction

from . import audio, icon, midi
from .melody import Song, load_song
from .timing import (Clock, basebeat_text, check_basebeat, choose_basebeat, preview_chart,
                     tempo_section, timing_document)

# Bump when a change to the tool changes its output, so stale folders are found by the checks.
TOOL_VERSION = "1"
MIN_SECONDS, MAX_SECONDS = 40, 90
PREVIEW_FADE_IN, PREVIEW_FADE_OUT, CLIP_FADE_OUT = 0.25, 2.0, 0.3

MUSIC_COLUMNS = ["id", "name", "open_type", "open_value", "singer", "basebeat"]
MUSIC_TYPES = ["int", "string", "int", "int", "string", "float"]
MUSIC_NOTES = ["song id", "song name (resource key)", "MusicOpenType", "gold, stars or crowns",
               "performer", "beats per beat division"]


class Plan:
    """Everything about a song that follows from its text alone (no rendering)."""

    def __init__(self, song: Song, source_bytes: bytes):
        self.song = song
        self.clock = Clock(song.bpm, song.beat_unit)
        c = self.clock
        self.lead_tick = c.beat_to_tick(song.lead)
        self.end_tick = c.beat_to_tick(song.lead + song.music_end + song.tail)
        self.length_samples = c.tick_to_sample(self.end_tick)
        self.onset_beats = song.onsets()
        self.onset_samples = [c.beat_to_sample(b) for b in self.onset_beats]
        if self.onset_samples[0] <= 0:
            raise ValueError(f"{song.path}: the melody must start after sample 0 (set 'lead:')")
        # The chart never uses the first event of a track, so a lead event at sample 0 goes first.
        self.events = [0] + self.onset_samples
        spb = float(c.samples_per_beat)
        if song.basebeat is None:
            self.basebeat = choose_basebeat(self.onset_beats, self.events, self.length_samples, spb)
        else:
            self.basebeat = song.basebeat
            problems = check_basebeat(self.events, self.length_samples, spb, self.basebeat)
            if problems:
                raise ValueError(f"{song.path}: basebeat {self.basebeat}: " + "; ".join(problems))
        self.chart = preview_chart(self.events, self.length_samples, spb, float(basebeat_text(self.basebeat)))
        self.source_sha256 = hashlib.sha256(source_bytes + TOOL_VERSION.encode()).hexdigest()

    @property
    def seconds(self) -> float:
        return self.length_samples / self.clock.sample_rate

    def timing(self) -> dict:
        s = self.song
        return timing_document(self.clock.sample_rate, self.length_samples,
                               [tempo_section(self.clock, s.beats_per_measure)], f"Level_{s.name}", self.events)

    def midi_bytes(self) -> bytes:
        s, c = self.song, self.clock

        def ticks(voice):
            return [(self.lead_tick + c.beat_to_tick(n.start), self.lead_tick + c.beat_to_tick(n.start + n.length),
                     n.pitches) for n in voice.notes]

        voices = [midi.note_events(0, s.program, s.melody_velocity, ticks(s.melody))]
        if s.accomp.notes:
            voices.append(midi.note_events(1, s.accomp_program, s.accomp_velocity, ticks(s.accomp)))
        return midi.write_midi(c.tempo_us, s.beats_per_measure, s.beat_unit, voices, self.end_tick)

    def music_row(self) -> dict:
        s = self.song
        return {"id": s.song_id, "name": s.name, "open_type": s.open_type, "open_value": s.open_value,
                "singer": s.singer, "basebeat": basebeat_text(self.basebeat)}

    def resources(self) -> dict:
        n = self.song.name
        return {"clip": f"Music/{n}.ogg", "timing": f"Music/{n}.timing.json", "preview": f"MP3/{n}.ogg",
                "icon": f"Icon/{n}.png", "midi": f"{n}.mid"}

    def chart_summary(self) -> dict:
        counts = self.chart.counts()
        taps = counts["Single"] + counts["Double"] + counts["Long"]
        return {**counts, "tilesPerSecond": round(taps / self.seconds, 2),
                "divisionSamples": float(self.clock.samples_per_beat * self.basebeat)}


def plan_song(path: str) -> Plan:
    with open(path, "rb") as f:
        data = f.read()
    return Plan(load_song(path), data)


def song_json(plan: Plan, audio_stats: dict) -> dict:
    s = plan.song
    return {
        "name": s.name, "title": s.title, "singer": s.singer, "id": s.song_id,
        "source": os.path.basename(s.path), "sourceSha256": plan.source_sha256,
        "template": f"Music/Music_{s.name}", "eventTrack": f"Level_{s.name}",
        "files": plan.resources(), "musicRow": plan.music_row(),
        "bpm": float(plan.clock.effective_bpm), "beatsPerMeasure": s.beats_per_measure,
        "lengthSamples": plan.length_samples, "seconds": round(plan.seconds, 3),
        "melodyNotes": len(plan.onset_samples), "chart": plan.chart_summary(), "audio": audio_stats,
    }


def write_json(path: str, doc: dict) -> None:
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def build_song(path: str, out_root: str, log=print) -> dict:
    plan = plan_song(path)
    s = plan.song
    folder = os.path.join(out_root, s.name)
    for sub in ("Music", "MP3", "Icon"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    files = {k: os.path.join(folder, v) for k, v in plan.resources().items()}
    rate = plan.clock.sample_rate

    with open(files["midi"], "wb") as f:
        f.write(plan.midi_bytes())
    write_json(files["timing"], plan.timing())

    serial = int(plan.source_sha256[:7], 16)
    with tempfile.TemporaryDirectory(prefix="songs_") as tmp:
        raw = os.path.join(tmp, "raw.wav")
        audio.render_midi(files["midi"], raw, rate)
        channels, got_rate, samples = audio.read_wav(raw)
        if got_rate != rate:
            raise RuntimeError(f"fluidsynth rendered at {got_rate} Hz, not {rate}")
        samples = audio.downmix(samples, channels)
        channels = 1
        samples = audio.fit_length(samples, channels, plan.length_samples)
        fade_frames = int(CLIP_FADE_OUT * rate)
        audio.fade(samples, channels, plan.length_samples - fade_frames, fade_frames, fade_in=False)
        samples = audio.normalise(samples)
        peak, rms = audio.measure(samples)
        clip_wav = os.path.join(tmp, "clip.wav")
        audio.write_wav(clip_wav, channels, rate, samples)
        audio.encode_ogg(clip_wav, files["clip"], serial, s.title, s.singer)

        # Preview: an excerpt from the music start (after the lead-in), faded in and out.
        first = plan.clock.beat_to_sample(s.lead + s.preview_start)
        count = min(plan.clock.beat_to_sample(s.lead + s.preview_start + s.preview_length), plan.length_samples) - first
        if count < rate * 5:
            raise ValueError(f"{path}: the preview must last at least 5 seconds")
        excerpt = samples[first * channels:(first + count) * channels]
        audio.fade(excerpt, channels, 0, int(PREVIEW_FADE_IN * rate), fade_in=True)
        out_frames = int(PREVIEW_FADE_OUT * rate)
        audio.fade(excerpt, channels, count - out_frames, out_frames, fade_in=False)
        preview_wav = os.path.join(tmp, "preview.wav")
        audio.write_wav(preview_wav, channels, rate, excerpt)
        audio.encode_ogg(preview_wav, files["preview"], serial + 1, s.title, s.singer)

    decoded = audio.decoded_frames(files["clip"])
    if decoded is not None and decoded != plan.length_samples:
        raise RuntimeError(f"{files['clip']} decodes to {decoded} frames, the timing file says {plan.length_samples}")

    with open(files["icon"], "wb") as f:
        f.write(icon.icon_png(s.colors or icon.default_colors(s.name)))

    stats = {"channels": channels, "peak": round(peak, 4), "rmsDbfs": round(rms, 2),
             "previewFrames": count}
    doc = song_json(plan, stats)
    write_json(os.path.join(folder, "song.json"), doc)
    if not MIN_SECONDS <= plan.seconds <= MAX_SECONDS:
        log(f"warning: {s.name} lasts {plan.seconds:.1f} s (aim for {MIN_SECONDS}-{MAX_SECONDS} s)")
    if not plan.clock.tempo_is_exact:
        log(f"warning: {s.name}: tempo {float(s.bpm)} plays as {float(plan.clock.effective_bpm):.5f} "
            f"(MIDI stores whole microseconds per quarter note)")
    log(f"{s.name}: {plan.seconds:.1f} s, {float(plan.clock.effective_bpm):g} BPM, basebeat "
        f"{basebeat_text(plan.basebeat)}, chart {plan.chart.counts()}, peak {peak:.3f}, {rms:.1f} dBFS")
    return doc


def music_table_text(rows: list[dict]) -> str:
    """The rows in the game's table text format: names, types and notes, then one line per song."""
    lines = ["\t".join(MUSIC_COLUMNS), "\t".join(MUSIC_TYPES), "\t".join(MUSIC_NOTES)]
    for r in sorted(rows, key=lambda r: r["id"]):
        lines.append("\t".join(str(r[c]) for c in MUSIC_COLUMNS))
    return "\n".join(lines) + "\n"


def check_song_list(plans: list[Plan]) -> None:
    ids = [p.song.song_id for p in plans]
    names = [p.song.name for p in plans]
    if len(set(ids)) != len(ids):
        raise ValueError("two songs share an id")
    if len({n.lower() for n in names}) != len(names):
        raise ValueError("two songs share a name")
    if 1 not in ids:
        raise ValueError("there is no song 1 (a new player starts with it)")
    for p in plans:
        if "\t" in p.song.singer or "\n" in p.song.singer:
            raise ValueError(f"{p.song.name}: the singer text cannot hold tabs")
