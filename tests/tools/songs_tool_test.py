#!/usr/bin/env python3
"""Tests of the song tool: melody parsing, MIDI writing, sample timing, the chart preview that picks
the base beat, icons, and (when FluidSynth is installed) one small song rendered end to end."""
from __future__ import annotations

import json
import os
import shutil
import struct
import sys
import tempfile
import unittest
import wave
import zlib
from fractions import Fraction as F

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "songs"))

from songtool import audio, icon, midi  # noqa: E402
from songtool.build import Plan, build_song, music_table_text  # noqa: E402
from songtool.melody import MelodyError, parse_song  # noqa: E402
from songtool.timing import (Clock, TempoChangeError, check_basebeat, choose_basebeat,  # noqa: E402
                             preview_chart, timing_document)


def song_text(melody: str, header: str = "", accomp: str = "") -> str:
    base = {"name": "Tiny", "id": "1", "tempo": "120", "time": "4/4", "lead": "1", "tail": "2"}
    for line in header.splitlines():
        if line.strip():
            k, v = line.split(":", 1)
            base[k.strip()] = v.strip()
    text = "".join(f"{k}: {v}\n" for k, v in base.items()) + "melody:\n" + melody + "\n"
    if accomp:
        text += "accomp:\n" + accomp + "\n"
    return text


def plan_of(melody: str, header: str = "", accomp: str = "") -> Plan:
    text = song_text(melody, header, accomp)
    return Plan(parse_song(text, "tiny.song"), text.encode())


class TimingMath(unittest.TestCase):
    def test_tiny_melody_gives_onsets_at_exact_samples(self):
        # 120 BPM: 22050 samples per beat; one beat of lead-in, then 1, 1/2, 1/2 and 2 beats.
        plan = plan_of("C4:1 D4:0.5 E4 | F4:2", "basebeat: 1")
        doc = plan.timing()
        self.assertEqual(doc, {
            "sampleRate": 44100,
            "lengthSamples": (1 + 4 + 2) * 22050,
            "tempoSections": [{"startSample": 0, "bpm": 120.0, "samplesPerBeat": 22050.0, "beatsPerMeasure": 4}],
            "tracks": {"Level_Tiny": [{"startSample": s} for s in (0, 22050, 44100, 55125, 66150)]},
        })

    def test_clock_table(self):
        cases = [
            # bpm, beat unit, tick, expected sample
            (F(120), 4, 960, 22050),
            (F(60), 4, 960 * 3, 132300),
            (F(150), 8, 480, 17640),          # 3/8: the beat is an eighth note (480 ticks)
            (F(128), 4, 480, 10336),          # 10335.9375: the first whole sample after the beat
            (F(160), 4, 480 * 3, 24807),      # 24806.25
        ]
        for bpm, unit, tick, sample in cases:
            with self.subTest(bpm=bpm, unit=unit, tick=tick):
                self.assertEqual(Clock(bpm, unit).tick_to_sample(tick), sample)
        self.assertEqual(Clock(F(150), 8).tempo_us, 800000)
        self.assertTrue(Clock(F(128)).tempo_is_exact)

    def test_inexact_tempo_reports_what_midi_plays(self):
        clock = Clock(F(90))                 # 666666.67 us per quarter cannot be stored
        self.assertFalse(clock.tempo_is_exact)
        self.assertEqual(clock.tempo_us, 666667)
        bpm, spb = float(clock.effective_bpm), float(clock.samples_per_beat)
        self.assertAlmostEqual(bpm, 60 * 44100 / spb, places=9)
        self.assertLess(abs(bpm - 90) / 90, 1e-6)

    def test_beat_positions_must_be_whole_ticks(self):
        with self.assertRaises(ValueError):
            Clock(F(120)).beat_to_tick(F(1, 7))

    def test_timing_document_refuses_tempo_changes_and_bad_events(self):
        section = {"startSample": 0, "bpm": 120.0, "samplesPerBeat": 22050.0, "beatsPerMeasure": 4}
        with self.assertRaises(TempoChangeError):
            timing_document(44100, 1000, [section, dict(section, startSample=500)], "Level_x", [0])
        for events in ([0, 1000], [-1, 5], [5, 3]):
            with self.subTest(events=events), self.assertRaises(ValueError):
                timing_document(44100, 1000, [section], "Level_x", events)


class MelodyParsing(unittest.TestCase):
    def test_tempo_change_is_refused(self):
        with self.assertRaisesRegex(MelodyError, "tempo change refused"):
            parse_song(song_text("C4:1 D4").replace("melody:", "tempo: 90\nmelody:"), "t.song")
        with self.assertRaisesRegex(MelodyError, "tempo change refused"):
            parse_song(song_text("C4:1 D4\ntempo=90 E4 F4"), "t.song")

    def test_note_syntax(self):
        song = parse_song(song_text("C#5:1/2 Bb3 R:1 C3+E3+G3:3/2 D4:1~ | D4:3 E4", "time: 3/4"), "t.song")
        notes = [(n.start, n.length, n.pitches) for n in song.melody.notes]
        self.assertEqual(notes, [
            (F(0), F(1, 2), [73]), (F(1, 2), F(1, 2), [58]), (F(2), F(3, 2), [48, 52, 55]),
            (F(7, 2), F(4), [62]), (F(15, 2), F(3), [64]),
        ])

    def test_a_line_may_start_with_a_rest(self):
        song = parse_song(song_text("C4:1\nr:1 D4:2"), "t.song")
        self.assertEqual([(n.start, n.pitches) for n in song.melody.notes], [(0, [60]), (2, [62])])

    def test_repeats_expand_and_bar_checks_allow_a_pickup(self):
        song = parse_song(song_text("G4:1 | ( C5:2 D5 | E5:4 | )*2"), "t.song")
        self.assertEqual([n.start for n in song.melody.notes], [0, 1, 3, 5, 9, 11, 13])

    def test_errors_name_the_line(self):
        cases = [
            ("C4:1 D4 E4 | F4 G4 |", "does not close a 4-beat measure"),
            ("H4:1", "bad pitch"),
            ("C4:1~ D4:1", "same pitch"),
            ("C4:0", "must be positive"),
            ("( C4:1 D4", "never closed"),
            ("C4:1~", "tied to nothing"),
        ]
        for melody, message in cases:
            with self.subTest(melody=melody), self.assertRaisesRegex(MelodyError, message):
                parse_song(song_text(melody), "t.song")
        for header, message in [("colour: #ffffff", "unknown key"), ("open: Diamond", "open type"),
                                ("name: bad name", "letters, digits"), ("time: 4/3", "time signature")]:
            with self.subTest(header=header), self.assertRaisesRegex(MelodyError, message):
                parse_song(song_text("C4:1", header), "t.song")

    def test_melody_must_start_after_the_lead_event(self):
        with self.assertRaisesRegex(ValueError, "'lead: 0' must be positive"):
            plan_of("C4:1 D4", "lead: 0")


class MidiFile(unittest.TestCase):
    def test_variable_length_quantities(self):
        for value, encoded in [(0, b"\x00"), (0x40, b"\x40"), (0x7F, b"\x7f"), (0x80, b"\x81\x00"),
                               (0x3FFF, b"\xff\x7f"), (0x200000, b"\x81\x80\x80\x00")]:
            with self.subTest(value=value):
                self.assertEqual(midi.vlq(value), encoded)

    def test_written_file_plays_the_melody_at_its_ticks(self):
        plan = plan_of("C4:1 C4 D4:2", "program: 73\nmelody_velocity: 90", accomp="C3:4")
        parsed = midi.read_midi(plan.midi_bytes())
        self.assertEqual((parsed["format"], parsed["ppq"], len(parsed["tracks"])), (1, 960, 3))
        conductor, melody, accomp = parsed["tracks"]
        self.assertIn((0, 0xFF, b"\x51\x03" + (500000).to_bytes(3, "big")), conductor)
        self.assertIn((0, 0xFF, b"\x58\x04\x04\x02\x18\x08"), conductor)
        end_tick = (1 + 4 + 2) * 960
        for track in parsed["tracks"]:
            self.assertEqual(track[-1], (end_tick, 0xFF, b"\x2f\x00"))
        notes = [e for e in melody if e[1] & 0xF0 in (0x80, 0x90)]
        # The repeated C4 is released before it sounds again at the same tick.
        self.assertEqual(notes, [
            (960, 0x90, bytes([60, 90])), (1920, 0x80, bytes([60, 0])), (1920, 0x90, bytes([60, 90])),
            (2880, 0x80, bytes([60, 0])), (2880, 0x90, bytes([62, 90])), (4800, 0x80, bytes([62, 0])),
        ])
        self.assertEqual(melody[0], (0, 0xC0, bytes([73])))
        self.assertEqual([e[1] for e in accomp if e[1] & 0xF0 == 0x90], [0x91])
        # Every melody note-on tick gives the sample the timing file holds.
        ons = [t for t, st, _ in notes if st & 0xF0 == 0x90]
        events = [e["startSample"] for e in plan.timing()["tracks"]["Level_Tiny"]]
        self.assertEqual([plan.clock.tick_to_sample(t) for t in ons], events[1:])


class ChartPreview(unittest.TestCase):
    # f = 1000 samples per beat division (samples per beat 1000, base beat 1).
    def chart(self, events, length):
        return preview_chart(events, length, 1000.0, 1.0)

    def test_gap_rules(self):
        cases = [
            # events after the lead event, clip length, expected (kind, start, length) tiles
            ([1000, 2000], 3000, [("Single", 1.0, 1.0), ("Single", 2.0, 1.0)]),
            ([1000, 1989, 3000], 4000, [("Long", 1.0, 2.0), ("Single", 3.0, 1.0)]),  # under 0.99: pairs
            ([1000, 1500, 2000], 4000, [("Double", 1.0, 1.0), ("Long", 2.0, 2.0)]),
            ([1000, 1500, 2500], 3500, [("Long", 1.0, 1.5), ("Single", 2.5, 1.0)]),  # span 1.5: hold
            ([1000, 2500], 3500, [("Long", 1.0, 1.5), ("Single", 2.5, 1.0)]),
            ([1000], 20000, [("Long", 1.0, 8.0)]),                                  # held at most 8
            ([1239], 2239, [("Single", 1.23, 1.0)]),                                # truncated
        ]
        for events, length, tiles in cases:
            with self.subTest(events=events):
                chart = self.chart([0] + events, length)
                got = [(t.kind, round(t.start, 4), round(t.length, 4)) for t in chart.tiles]
                self.assertEqual(got, tiles)
                self.assertEqual(chart.moved, [])
                self.assertEqual(sum(t.notes for t in chart.tiles), len(events))

    def test_drops_and_moves_are_reported(self):
        chart = self.chart([0, 1000, 1050, 2050], 3050)
        self.assertEqual(chart.dropped, [1])
        # Three quick notes: the double ends at 2.0 and pushes the third note (1.6) onto it.
        chart = self.chart([0, 1000, 1300, 1600, 3000], 4000)
        self.assertEqual([t.kind for t in chart.tiles], ["Double", "Single", "Single"])
        self.assertEqual([(round(t.expected_start, 4), t.start) for t in chart.moved], [(1.6, 2.0)])
        # A gap of 0.99 division is a single tile that ends after the next note, pushing it too.
        chart = self.chart([0, 1000, 1990], 2990)
        self.assertEqual([(round(t.expected_start, 4), t.start) for t in chart.moved], [(1.99, 2.0)])

    def test_first_event_never_becomes_a_tile(self):
        self.assertEqual(self.chart([500], 5000).tiles, [])


class BaseBeatChoice(unittest.TestCase):
    def test_most_common_gap_becomes_one_division(self):
        cases = [
            ("C4:1 D4 E4 F4 | G4:0.5 A4 G4 F4 E4:2", F(1)),
            ("C4:0.5 D4 E4 F4 G4 A4 B4 C5 | D5:1 C5 B4:2", F(1, 2)),
            ("C4:2 D4 | E4 F4:1 G4 | A4:4", F(2)),
        ]
        for melody, basebeat in cases:
            with self.subTest(melody=melody):
                self.assertEqual(plan_of(melody).basebeat, basebeat)

    def test_base_beat_that_pushes_notes_is_avoided_or_refused(self):
        # Quarter notes with runs of three sixteenths: with base beat 1 the double of the first two
        # sixteenths would swallow the third's place, so the chooser goes finer.
        melody = "C4:1 D4 E4 F4 | " * 3 + "G4:0.25 A4 B4 C5:1.25 D4:1 E4:1 | C4:4"
        plan = plan_of(melody)
        self.assertNotEqual(plan.basebeat, 1)
        self.assertEqual(check_basebeat(plan.events, plan.length_samples, 22050.0, plan.basebeat), [])
        with self.assertRaisesRegex(ValueError, "pushed off their note"):
            plan_of(melody, "basebeat: 1")

    def test_last_onset_needs_a_beat_division_before_the_end(self):
        with self.assertRaisesRegex(ValueError, "last onset"):
            plan_of("C4:1 D4 E4 F4:0.5", "tail: 0.25\nbasebeat: 1")
        events = [0, 22050, 44100]
        self.assertEqual(choose_basebeat([F(1), F(2)], events, 44100 + 22050, 22050.0), F(1))


class IconAndTable(unittest.TestCase):
    def test_icon_is_a_valid_128px_png(self):
        data = icon.icon_png([(255, 0, 0), (0, 0, 255)])
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        pos, chunks = 8, {}
        while pos < len(data):
            (length,) = struct.unpack(">I", data[pos:pos + 4])
            tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
            (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
            self.assertEqual(crc, zlib.crc32(tag + body) & 0xFFFFFFFF, tag)
            chunks[tag] = body
            pos += 12 + length
        self.assertEqual(struct.unpack(">IIBB", chunks[b"IHDR"][:10]), (128, 128, 8, 6))
        raw = zlib.decompress(chunks[b"IDAT"])
        self.assertEqual(len(raw), 128 * (1 + 128 * 4))
        # Corners are transparent, the centre is opaque, and the two colours differ across it.
        row0, row64 = raw[1:1 + 512], raw[64 * 513 + 1:65 * 513]
        self.assertEqual(row0[3], 0)
        self.assertEqual(row64[4 * 64 + 3], 255)
        self.assertNotEqual(row64[4 * 5:4 * 5 + 3], row64[4 * 122:4 * 122 + 3])

    def test_music_table_text(self):
        rows = [{"id": 2, "name": "B", "open_type": 2, "open_value": 10, "singer": "X", "basebeat": "0.5"},
                {"id": 1, "name": "A", "open_type": 0, "open_value": 0, "singer": "Y Z", "basebeat": "1"}]
        lines = music_table_text(rows).split("\n")
        self.assertEqual(lines[0].split("\t"), ["id", "name", "open_type", "open_value", "singer", "basebeat"])
        self.assertEqual(lines[1].split("\t"), ["int", "string", "int", "int", "string", "float"])
        self.assertEqual(lines[3:], ["1\tA\t0\t0\tY Z\t1", "2\tB\t2\t10\tX\t0.5", ""])


@unittest.skipUnless(shutil.which("fluidsynth") and shutil.which("oggenc") and os.path.exists(audio.SOUND_FONT),
                     "fluidsynth, oggenc or the sound font is not installed")
class RenderEndToEnd(unittest.TestCase):
    def test_small_song_renders_in_time_and_in_length(self):
        text = song_text("C5:1 E5 G5 C6 | G5:2 C5:2", "preview: 0 12\ntail: 4", accomp="C3+G3:8")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "Tiny.song")
            with open(path, "w") as f:
                f.write(text)
            out = os.path.join(tmp, "out")
            doc = build_song(path, out, log=lambda *_: None)
            folder = os.path.join(out, "Tiny")
            for rel in ("Music/Tiny.ogg", "Music/Tiny.timing.json", "MP3/Tiny.ogg", "Icon/Tiny.png", "Tiny.mid"):
                self.assertTrue(os.path.exists(os.path.join(folder, rel)), rel)
            with open(os.path.join(folder, "Music/Tiny.timing.json")) as f:
                timing = json.load(f)
            self.assertEqual(timing["lengthSamples"], doc["lengthSamples"])
            decoded = audio.decoded_frames(os.path.join(folder, "Music/Tiny.ogg"))
            if decoded is not None:
                self.assertEqual(decoded, timing["lengthSamples"])
            # The synthesiser starts at sample 0 with MIDI time 0: the first note is heard within a
            # few synthesis blocks of its event and nothing sounds during the lead-in.
            raw = os.path.join(tmp, "raw.wav")
            audio.render_midi(os.path.join(folder, "Tiny.mid"), raw, 44100)
            channels, _, samples = audio.read_wav(raw)
            mono = audio.downmix(samples, channels)
            first_event = timing["tracks"]["Level_Tiny"][1]["startSample"]
            heard = next(i for i, x in enumerate(mono) if abs(x) > 64)
            self.assertLess(abs(heard - first_event), 256)
            self.assertGreater(doc["audio"]["peak"], 0.3)
            self.assertLessEqual(doc["audio"]["peak"], audio.PEAK_CEILING + 1e-3)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=1).result
    print(f"songs tool: {result.testsRun} tests, {len(result.failures)} failures, {len(result.errors)} errors, "
          f"{len(result.skipped)} skipped")
    sys.exit(0 if result.wasSuccessful() else 1)
