"""Sample positions from MIDI time, the timing file, and a preview of the chart the game builds.

The event samples are derived from the very tick values and tempo written into the MIDI file, in
exact rational arithmetic, so the chart's tiles sit on the notes the synthesiser plays.
"""
from __future__ import annotations

import math
import struct
from dataclasses import dataclass
from fractions import Fraction

from .midi import PPQ

SAMPLE_RATE = 44100


class TempoChangeError(ValueError):
    """The game reads only the last tempo section of a song, so every song keeps one tempo."""


def f32(x: float) -> float:
    return struct.unpack("<f", struct.pack("<f", x))[0]


def round_half_up(x: Fraction) -> int:
    return math.floor(x + Fraction(1, 2))


@dataclass(frozen=True)
class Clock:
    """Tempo of a song: `bpm` beats of 1/`beat_unit` notes per minute."""
    bpm: Fraction
    beat_unit: int = 4
    sample_rate: int = SAMPLE_RATE

    @property
    def tempo_us(self) -> int:
        """Microseconds per quarter note as MIDI stores it (an integer)."""
        return round_half_up(self.exact_tempo_us)

    @property
    def exact_tempo_us(self) -> Fraction:
        return Fraction(self.beat_unit * 60_000_000, 4) / self.bpm

    @property
    def tempo_is_exact(self) -> bool:
        return self.exact_tempo_us.denominator == 1

    @property
    def effective_bpm(self) -> Fraction:
        """The tempo the MIDI file really plays (differs from `bpm` when the microseconds round)."""
        return Fraction(self.beat_unit * 60_000_000, 4 * self.tempo_us)

    @property
    def ticks_per_beat(self) -> Fraction:
        return Fraction(PPQ * 4, self.beat_unit)

    @property
    def samples_per_beat(self) -> Fraction:
        return Fraction(60 * self.sample_rate) / self.effective_bpm

    def beat_to_tick(self, beats: Fraction) -> int:
        ticks = beats * self.ticks_per_beat
        if ticks.denominator != 1:
            raise ValueError(f"beat position {beats} is not a whole number of MIDI ticks")
        return int(ticks)

    def tick_to_sample(self, tick: int) -> int:
        """The first whole sample at or after the tick's time. Never rounding down keeps an event at or
        after its exact beat position, so its tile start, truncated to hundredths of a beat division,
        does not fall just short of the end of the tile before it."""
        return math.ceil(Fraction(tick * self.tempo_us * self.sample_rate, PPQ * 1_000_000))

    def beat_to_sample(self, beats: Fraction) -> int:
        return self.tick_to_sample(self.beat_to_tick(beats))


def timing_document(sample_rate: int, length_samples: int, tempo_sections: list[dict],
                    track_id: str, event_samples: list[int]) -> dict:
    """The timing file beside a song's clip. Refuses more than one tempo section and events that the
    game would reject (negative, unsorted, past the clip)."""
    if len(tempo_sections) != 1:
        raise TempoChangeError(f"{len(tempo_sections)} tempo sections: a song keeps one tempo")
    if sample_rate <= 0 or length_samples <= 0:
        raise ValueError("sample rate and length must be positive")
    if any(s < 0 or s >= length_samples for s in event_samples):
        raise ValueError("event outside the clip")
    if event_samples != sorted(event_samples):
        raise ValueError("events out of order")
    return {
        "sampleRate": sample_rate,
        "lengthSamples": length_samples,
        "tempoSections": tempo_sections,
        "tracks": {track_id: [{"startSample": s} for s in event_samples]},
    }


def tempo_section(clock: Clock, beats_per_measure: int) -> dict:
    return {"startSample": 0, "bpm": float(clock.effective_bpm),
            "samplesPerBeat": float(clock.samples_per_beat), "beatsPerMeasure": beats_per_measure}


# --- chart preview ---------------------------------------------------------------------------
# The game turns the event gaps into tiles (32-bit float steps). The tool mirrors the tile-type
# decisions, without lanes, to pick a base beat that gives a sensible chart and to catch events
# that would be dropped or pushed off their note.

@dataclass
class Tile:
    kind: str          # "Single", "Double", "Long"
    start: float       # beat divisions, truncated to hundredths
    length: float
    event: int         # index of the event it came from
    expected_start: float  # the start its event alone would give (differs when the event was moved)
    notes: int = 1     # events the tile stands for (2 when it absorbed the next event)


@dataclass
class ChartPreview:
    tiles: list[Tile]
    dropped: list[int]

    @property
    def moved(self) -> list[Tile]:
        return [t for t in self.tiles if t.start != t.expected_start]

    def counts(self) -> dict:
        out = {"Single": 0, "Double": 0, "Long": 0}
        for t in self.tiles:
            out[t.kind] += 1
        return out


def _trunc_start(c: float, f: float) -> float:
    return f32(math.floor(f32(f32(c / f) * f32(100.0))) * f32(0.01))


def preview_chart(events: list[int], length_samples: int, samples_per_beat: float, basebeat: float) -> ChartPreview:
    spb, bb = f32(samples_per_beat), f32(basebeat)
    f = f32(spb * bb)
    n = len(events)
    min_start = -1.0
    tiles: list[Tile] = []
    dropped: list[int] = []
    i = 1
    while i < n:
        start = f32(float(events[i]))
        c = max(min_start, start)
        if c >= f32(float(length_samples - 1)):
            break
        nxt = f32(float(events[i + 1] if i + 1 < n else length_samples))
        gap = f32(nxt - c)
        if gap <= 50.0:
            dropped.append(i)
            i += 1
            continue
        g = _trunc_start(c, f)
        expected = _trunc_start(start, f)
        if gap < f32(f32(0.99) * f):
            after = f32(float(events[i + 2] if i + 2 < n else length_samples))
            span = f32(f32(after - c) / f)
            if span < 1.5:
                tile = Tile("Double", g, 1.0, i, expected, 2)
                end = f32(g + f32(1.0))
            else:
                length = min(f32(8.0), f32(math.floor(f32(span * f32(100.0))) * f32(0.01)))
                tile = Tile("Long", g, length, i, expected, 2)
                end = f32(g + length)
            i += 2
        else:
            if gap < f32(f32(1.5) * f):
                tile = Tile("Single", g, 1.0, i, expected)
                end = f32(g + f32(1.0))
            else:
                length = min(f32(8.0), f32(math.floor(f32(f32(gap * f32(100.0)) / f)) * f32(0.01)))
                tile = Tile("Long", g, length, i, expected)
                end = f32(g + length)
            i += 1
        tiles.append(tile)
        min_start = f32(f * end)
    return ChartPreview(tiles, dropped)


BASEBEAT_CANDIDATES = [Fraction(1, 4), Fraction(1, 3), Fraction(1, 2), Fraction(2, 3), Fraction(3, 4),
                       Fraction(1), Fraction(3, 2), Fraction(2), Fraction(3), Fraction(4)]


def basebeat_text(value: Fraction) -> str:
    """How the base beat is written in the song table (a float cell)."""
    if value.denominator == 1:
        return str(value.numerator)
    text = f"{float(value):.6f}".rstrip("0")
    return text


def most_common_gap(onset_beats: list[Fraction]) -> Fraction:
    gaps = [b - a for a, b in zip(onset_beats, onset_beats[1:]) if b > a]
    if not gaps:
        return Fraction(1)
    counts: dict[Fraction, int] = {}
    for g in gaps:
        counts[g] = counts.get(g, 0) + 1
    # Ties go to the longer note: the calmer chart.
    return max(counts, key=lambda g: (counts[g], g))


def check_basebeat(events: list[int], length_samples: int, samples_per_beat: float, basebeat: Fraction) -> list[str]:
    """Reasons why this base beat gives a chart whose tiles would not sit on their notes."""
    bb = float(basebeat_text(basebeat))
    chart = preview_chart(events, length_samples, samples_per_beat, bb)
    problems = []
    if chart.dropped:
        problems.append(f"{len(chart.dropped)} events closer than 51 samples to the next are dropped")
    if chart.moved:
        t = chart.moved[0]
        problems.append(f"{len(chart.moved)} tiles are pushed off their note (first: event {t.event} "
                        f"at {t.expected_start} starts at {t.start})")
    division = f32(f32(samples_per_beat) * f32(bb))
    if events and length_samples - events[-1] < division:
        problems.append("the last onset lies less than one beat division before the end of the clip")
    return problems


def choose_basebeat(onset_beats: list[Fraction], events: list[int], length_samples: int,
                    samples_per_beat: float) -> Fraction:
    """The most common note-to-note gap becomes one beat division, so the bulk of the notes are
    single taps, notes of half that length pair up as doubles, and notes of one and a half divisions
    or more become holds. When that base beat would push tiles off their notes the nearest
    candidate that does not is taken."""
    mode = most_common_gap(onset_beats)
    candidates = sorted(set(BASEBEAT_CANDIDATES) | {mode},
                        key=lambda c: (abs(math.log(c / mode)), -c))
    for c in candidates:
        if c in BASEBEAT_CANDIDATES or c == mode:
            if not check_basebeat(events, length_samples, samples_per_beat, c):
                return c
    raise ValueError("no base beat gives a chart whose tiles sit on the notes")
