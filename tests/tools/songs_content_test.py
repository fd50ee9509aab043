#!/usr/bin/env python3
"""Checks of the shipped songs: the song list, that every committed output still matches its melody
text, the timing files, and that each chart's tiles sit on the notes they came from."""
from __future__ import annotations

import glob
import json
import os
import statistics
import struct
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "songs"))

from songtool.build import music_table_text, plan_song  # noqa: E402
from songtool.melody import OPEN_TYPES  # noqa: E402
from songtool.timing import f32, preview_chart  # noqa: E402

SOURCES = os.path.join(ROOT, "content", "songs")
OUT = os.path.join(ROOT, "content", "build", "songs")


def ogg_info(path: str) -> tuple[int, int, int]:
    """(channels, sample rate, length in samples) from the Vorbis identification header and the
    granule position of the last page."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"OggS":
        raise ValueError(f"{path} is not an Ogg file")
    packet = 27 + data[26]
    if data[packet:packet + 7] != b"\x01vorbis":
        raise ValueError(f"{path} is not Vorbis")
    channels = data[packet + 11]
    (rate,) = struct.unpack("<I", data[packet + 12:packet + 16])
    last = data.rfind(b"OggS")
    (granule,) = struct.unpack("<q", data[last + 6:last + 14])
    return channels, rate, granule


class ShippedSongs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sources = sorted(glob.glob(os.path.join(SOURCES, "*.song")))
        cls.plans = [plan_song(p) for p in cls.sources]
        with open(os.path.join(OUT, "songs.json"), encoding="utf-8") as f:
            cls.index = json.load(f)["songs"]
        cls.docs = {}
        for entry in cls.index:
            with open(os.path.join(OUT, entry["folder"], "song.json"), encoding="utf-8") as f:
                cls.docs[entry["name"]] = json.load(f)

    def timing(self, name: str) -> dict:
        with open(os.path.join(OUT, name, self.docs[name]["files"]["timing"]), encoding="utf-8") as f:
            return json.load(f)

    def test_song_list(self):
        self.assertGreaterEqual(len(self.plans), 10)
        self.assertEqual(sorted(e["name"] for e in self.index), sorted(p.song.name for p in self.plans))
        ids = [p.song.song_id for p in self.plans]
        self.assertEqual(len(set(ids)), len(ids))
        self.assertIn(1, ids)
        self.assertEqual({p.song.open_type for p in self.plans}, set(OPEN_TYPES.values()))
        for p in self.plans:
            with self.subTest(song=p.song.name):
                self.assertTrue(60 <= p.clock.effective_bpm <= 180)
                self.assertTrue(40 <= p.seconds <= 90, p.seconds)
                if p.song.open_type in (OPEN_TYPES["Gold"], OPEN_TYPES["Star"], OPEN_TYPES["Crown"]):
                    self.assertGreater(p.song.open_value, 0)
                else:
                    self.assertEqual(p.song.open_value, 0)
        self.assertGreaterEqual(len({p.clock.effective_bpm for p in self.plans}), 6)
        rates = [self.docs[p.song.name]["chart"]["tilesPerSecond"] for p in self.plans]
        self.assertGreater(max(rates), 2 * min(rates))   # varied density

    def test_first_song_is_gentle(self):
        first = next(p for p in self.plans if p.song.song_id == 1)
        self.assertEqual(first.song.open_type, OPEN_TYPES["None"])
        self.assertEqual(first.chart.counts()["Double"], 0)
        rates = [self.docs[p.song.name]["chart"]["tilesPerSecond"] for p in self.plans]
        self.assertLessEqual(self.docs[first.song.name]["chart"]["tilesPerSecond"], statistics.median(rates))
        self.assertLessEqual(first.clock.effective_bpm, 90)

    def test_outputs_match_their_melody_texts(self):
        # What ships is the tool's output: a melody edited without a rebuild, or an output edited by
        # hand, shows up here.
        for p in self.plans:
            name = p.song.name
            with self.subTest(song=name):
                doc = self.docs[name]
                self.assertEqual(doc["sourceSha256"], p.source_sha256)
                self.assertEqual(self.timing(name), json.loads(json.dumps(p.timing())))
                with open(os.path.join(OUT, name, doc["files"]["midi"]), "rb") as f:
                    self.assertEqual(f.read(), p.midi_bytes())
                self.assertEqual(doc["musicRow"], p.music_row())
        with open(os.path.join(SOURCES, "..", "Resources", "Table", "Music.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), music_table_text([p.music_row() for p in self.plans]))

    def test_timing_files_and_clips_agree(self):
        for name, doc in self.docs.items():
            with self.subTest(song=name):
                t = self.timing(name)
                self.assertEqual(set(t), {"sampleRate", "lengthSamples", "tempoSections", "tracks"})
                self.assertEqual(t["sampleRate"], 44100)
                self.assertEqual(len(t["tempoSections"]), 1)
                sec = t["tempoSections"][0]
                self.assertEqual(sec["startSample"], 0)
                self.assertLess(abs(sec["bpm"] - 60 * 44100 / sec["samplesPerBeat"]) / sec["bpm"], 1e-4)
                self.assertEqual(list(t["tracks"]), [f"Level_{name}"])
                events = [e["startSample"] for e in t["tracks"][f"Level_{name}"]]
                self.assertEqual(events, sorted(events))
                self.assertEqual(events[0], 0)
                self.assertGreater(events[1], events[0])      # the lead event comes first
                n = t["lengthSamples"]
                division = sec["samplesPerBeat"] * float(doc["musicRow"]["basebeat"])
                self.assertLessEqual(events[-1], n - division)  # auto play needs a tail
                channels, rate, length = ogg_info(os.path.join(OUT, name, doc["files"]["clip"]))
                self.assertEqual((rate, length), (44100, n))
                self.assertIn(channels, (1, 2))

    def test_tiles_sit_on_their_notes(self):
        for name, doc in self.docs.items():
            with self.subTest(song=name):
                t = self.timing(name)
                events = [e["startSample"] for e in t["tracks"][f"Level_{name}"]]
                spb = t["tempoSections"][-1]["samplesPerBeat"]
                basebeat = float(doc["musicRow"]["basebeat"])
                chart = preview_chart(events, t["lengthSamples"], spb, basebeat)
                self.assertEqual(chart.dropped, [])
                f = f32(f32(spb) * f32(basebeat))
                for tile in chart.tiles:
                    # The start its onset gives, truncated to hundredths of a division.
                    onset = f32(float(events[tile.event]))
                    want = f32(int(f32(f32(onset / f) * 100.0)) * f32(0.01))
                    self.assertEqual(tile.start, want, f"event {tile.event}")
                # Every note but the lead event is part of a tile.
                self.assertEqual(sum(tile.notes for tile in chart.tiles), len(events) - 1)
                self.assertGreater(len(chart.tiles), 20)

    def test_previews_icons_and_size(self):
        total = 0
        for name, doc in self.docs.items():
            with self.subTest(song=name):
                for key in ("clip", "preview", "icon", "timing", "midi"):
                    path = os.path.join(OUT, name, doc["files"][key])
                    self.assertTrue(os.path.isfile(path), path)
                    total += os.path.getsize(path)
                self.assertEqual(doc["files"]["preview"], f"MP3/{name}.ogg")
                self.assertEqual(doc["files"]["icon"], f"Icon/{name}.png")
                _, rate, length = ogg_info(os.path.join(OUT, name, doc["files"]["preview"]))
                self.assertTrue(5 <= length / rate <= 40)
                with open(os.path.join(OUT, name, doc["files"]["icon"]), "rb") as f:
                    head = f.read(33)
                self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", head[16:24]), (128, 128))
        self.assertLess(total, 15 * 1024 * 1024)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=1).result
    print(f"shipped songs: {result.testsRun} tests, {len(result.failures)} failures, {len(result.errors)} errors")
    sys.exit(0 if result.wasSuccessful() else 1)
