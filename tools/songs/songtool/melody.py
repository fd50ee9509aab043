"""Reads the plain-text melody format (described in content/songs/README.md).

A song file is a header of `key: value` lines followed by a `melody:` section and an optional
`accomp:` section. Note lengths are exact fractions of a beat, so the MIDI ticks and the event
samples that come from them never carry rounding from the text.
"""
from __future__ import annotations

import re
from dataclasses import dataclass, field
from fractions import Fraction

OPEN_TYPES = {"None": 0, "Vedio": 1, "Gold": 2, "Random": 3, "Star": 4, "VedioOnce": 5, "Crown": 6}

NOTE_OFFSETS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
PITCH_RE = re.compile(r"^([A-Ga-g])(#{1,2}|b{1,2})?(-?\d)$")
NAME_RE = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
KNOWN_KEYS = {"name", "title", "singer", "id", "open", "tempo", "time", "lead", "tail", "basebeat",
              "program", "accomp_program", "melody_velocity", "accomp_velocity", "preview", "color"}


class MelodyError(ValueError):
    """A melody file that cannot become a song; the message names the file and the line."""


@dataclass
class Note:
    start: Fraction          # beats from the start of the music (after the lead-in)
    length: Fraction         # beats
    pitches: list[int]       # MIDI note numbers; a chord has several, a rest is not stored
    line: int = 0


@dataclass
class Voice:
    notes: list[Note] = field(default_factory=list)
    end: Fraction = Fraction(0)


@dataclass
class Song:
    path: str
    name: str
    title: str
    singer: str
    song_id: int
    open_type: int
    open_value: int
    bpm: Fraction
    beats_per_measure: int
    beat_unit: int
    lead: Fraction
    tail: Fraction
    basebeat: Fraction | None       # None: chosen from the note lengths
    program: int
    accomp_program: int
    melody_velocity: int
    accomp_velocity: int
    preview_start: Fraction
    preview_length: Fraction
    colors: list[tuple[int, int, int]]
    melody: Voice
    accomp: Voice

    @property
    def music_end(self) -> Fraction:
        return max(self.melody.end, self.accomp.end)

    def onsets(self) -> list[Fraction]:
        """Beat positions (from the start of the clip, lead-in included) of every melody onset."""
        return [self.lead + n.start for n in self.melody.notes]


def parse_pitch(text: str) -> int:
    m = PITCH_RE.match(text)
    if not m:
        raise ValueError(f"bad pitch '{text}'")
    letter, accidental, octave = m.group(1).upper(), m.group(2) or "", int(m.group(3))
    value = (octave + 1) * 12 + NOTE_OFFSETS[letter]
    value += accidental.count("#") - accidental.count("b")
    if not 0 <= value <= 127:
        raise ValueError(f"pitch '{text}' outside the MIDI range")
    return value


def parse_length(text: str) -> Fraction:
    try:
        value = Fraction(text)
    except (ValueError, ZeroDivisionError):
        raise ValueError(f"bad length '{text}'") from None
    if value <= 0:
        raise ValueError(f"length '{text}' must be positive")
    return value


def _tokens(body: list[tuple[int, str]]):
    for line_no, text in body:
        for tok in text.split():
            yield line_no, tok


def _expand_repeats(tokens: list[tuple[int, str]], path: str) -> list[tuple[int, str]]:
    """Expands `( ... )*N` groups, nested or not, into plain token lists."""
    out: list[tuple[int, str]] = []
    stack: list[list[tuple[int, str]]] = [out]
    for line_no, tok in tokens:
        if tok == "(":
            stack.append([])
        elif tok.startswith(")"):
            m = re.match(r"^\)\*(\d+)$", tok)
            if not m or len(stack) == 1:
                raise MelodyError(f"{path}:{line_no}: bad repeat close '{tok}' (write ')*N')")
            group = stack.pop()
            stack[-1].extend(group * int(m.group(1)))
        else:
            stack[-1].append((line_no, tok))
    if len(stack) != 1:
        raise MelodyError(f"{path}: a repeat group '(' is never closed")
    return out


def parse_voice(body: list[tuple[int, str]], beats_per_measure: int, path: str, label: str) -> Voice:
    voice = Voice()
    pos = Fraction(0)
    length = Fraction(1)
    first_bar: Fraction | None = None
    tied: Note | None = None
    for line_no, tok in _expand_repeats(list(_tokens(body)), path):
        where = f"{path}:{line_no}"
        if tok == "|":
            if first_bar is None:
                first_bar = pos
            elif (pos - first_bar) % beats_per_measure != 0:
                raise MelodyError(f"{where}: {label} bar line at beat {pos} does not close a "
                                  f"{beats_per_measure}-beat measure")
            continue
        tie = tok.endswith("~")
        if tie:
            tok = tok[:-1]
        pitch_text, _, length_text = tok.partition(":")
        try:
            if length_text:
                length = parse_length(length_text)
            is_rest = pitch_text.upper() == "R"
            pitches = [] if is_rest else sorted(parse_pitch(p) for p in pitch_text.split("+"))
        except ValueError as e:
            raise MelodyError(f"{where}: {e}") from None
        if tied is not None:
            if pitches != tied.pitches:
                raise MelodyError(f"{where}: a tie must join notes of the same pitch")
            tied.length += length
            note = tied
        elif is_rest:
            if tie:
                raise MelodyError(f"{where}: a rest cannot be tied")
            note = None
        else:
            note = Note(pos, length, pitches, line_no)
            voice.notes.append(note)
        tied = note if tie else None
        pos += length
    if tied is not None:
        raise MelodyError(f"{path}: the last {label} note is tied to nothing")
    voice.end = pos
    return voice


def parse_song(text: str, path: str = "<text>") -> Song:
    header: dict[str, tuple[int, str]] = {}
    sections: dict[str, list[tuple[int, str]]] = {}
    current: list[tuple[int, str]] | None = None
    for line_no, raw in enumerate(text.splitlines(), start=1):
        # '%' starts a comment ('#' is taken by sharps and colours).
        line = raw.split("%", 1)[0].strip()
        if not line:
            continue
        m = re.match(r"^([a-z_]+):\s*(.*)$", line)
        # Inside a section only known keys end the notes: a line may well start with a rest "r:1".
        if m and (current is None or m.group(1) in KNOWN_KEYS or m.group(1) in ("melody", "accomp")):
            key, value = m.group(1), m.group(2).strip()
            if key in ("melody", "accomp"):
                if key in sections:
                    raise MelodyError(f"{path}:{line_no}: a second '{key}:' section")
                current = sections[key] = []
                if value:
                    current.append((line_no, value))
                continue
            if key == "tempo" and "tempo" in header:
                # The chart reads only the last tempo section of a song, so a melody that speeds up
                # or slows down would give tiles that drift away from the music.
                raise MelodyError(f"{path}:{line_no}: tempo change refused: a song keeps one tempo "
                                  f"(first set on line {header['tempo'][0]})")
            if key in header:
                raise MelodyError(f"{path}:{line_no}: '{key}' given twice")
            header[key] = (line_no, value)
            continue
        if current is None:
            raise MelodyError(f"{path}:{line_no}: notes before a 'melody:' section")
        if re.search(r"(^|\s)(tempo|bpm|t)=", line, re.IGNORECASE):
            raise MelodyError(f"{path}:{line_no}: tempo change refused: a song keeps one tempo")
        current.append((line_no, line))

    def get(key: str, default: str | None = None) -> str:
        if key in header:
            return header[key][1]
        if default is None:
            raise MelodyError(f"{path}: missing '{key}:'")
        return default

    def number(key: str, default: str | None = None, positive: bool = True) -> Fraction:
        text_value = get(key, default)
        try:
            value = Fraction(text_value)
        except (ValueError, ZeroDivisionError):
            raise MelodyError(f"{path}: '{key}: {text_value}' is not a number") from None
        if positive and value <= 0 or value < 0:
            raise MelodyError(f"{path}: '{key}: {text_value}' must be {'positive' if positive else 'zero or more'}")
        return value

    for key, (line_no, _) in header.items():
        if key not in KNOWN_KEYS:
            raise MelodyError(f"{path}:{line_no}: unknown key '{key}'")

    name = get("name")
    if not NAME_RE.match(name):
        raise MelodyError(f"{path}: name '{name}' must be letters, digits and '_' (it forms file paths)")
    time_text = get("time", "4/4")
    tm = re.match(r"^(\d+)/(1|2|4|8|16)$", time_text)
    if not tm or int(tm.group(1)) < 1:
        raise MelodyError(f"{path}: bad time signature '{time_text}'")
    beats_per_measure, beat_unit = int(tm.group(1)), int(tm.group(2))

    open_parts = get("open", "None").split()
    if not open_parts or open_parts[0] not in OPEN_TYPES or len(open_parts) > 2:
        raise MelodyError(f"{path}: 'open: {get('open', 'None')}' must be an open type name "
                          f"({', '.join(OPEN_TYPES)}) and an optional value")
    try:
        open_value = int(open_parts[1]) if len(open_parts) == 2 else 0
        song_id = int(get("id"))
    except ValueError as e:
        raise MelodyError(f"{path}: {e}") from None

    basebeat_text = get("basebeat", "auto")
    basebeat = None if basebeat_text == "auto" else number("basebeat")

    preview = get("preview", "0 16").split()
    try:
        preview_start, preview_length = Fraction(preview[0]), Fraction(preview[1])
    except (ValueError, IndexError):
        raise MelodyError(f"{path}: 'preview:' needs a start beat and a length in beats") from None

    colors = []
    for c in get("color", "").split():
        if not re.match(r"^#[0-9a-fA-F]{6}$", c):
            raise MelodyError(f"{path}: bad colour '{c}' (write #rrggbb)")
        colors.append(tuple(int(c[i:i + 2], 16) for i in (1, 3, 5)))

    def small_int(key: str, default: str, low: int, high: int) -> int:
        try:
            value = int(get(key, default))
        except ValueError:
            raise MelodyError(f"{path}: '{key}' must be an integer") from None
        if not low <= value <= high:
            raise MelodyError(f"{path}: '{key}' must lie in {low}..{high}")
        return value

    if "melody" not in sections:
        raise MelodyError(f"{path}: no 'melody:' section")
    melody = parse_voice(sections["melody"], beats_per_measure, path, "melody")
    if not melody.notes:
        raise MelodyError(f"{path}: the melody has no notes")
    accomp = parse_voice(sections.get("accomp", []), beats_per_measure, path, "accomp")

    song = Song(path=path, name=name, title=get("title", name), singer=get("singer", "Traditional"),
                song_id=song_id, open_type=OPEN_TYPES[open_parts[0]], open_value=open_value,
                bpm=number("tempo"), beats_per_measure=beats_per_measure, beat_unit=beat_unit,
                lead=number("lead", str(beats_per_measure)), tail=number("tail", "2"),
                basebeat=basebeat,
                program=small_int("program", "0", 0, 127),
                accomp_program=small_int("accomp_program", "0", 0, 127),
                melody_velocity=small_int("melody_velocity", "100", 1, 127),
                accomp_velocity=small_int("accomp_velocity", "60", 1, 127),
                preview_start=preview_start, preview_length=preview_length,
                colors=colors, melody=melody, accomp=accomp)
    if not 20 <= song.bpm <= 300:
        raise MelodyError(f"{path}: tempo {float(song.bpm)} outside 20..300")
    return song


def load_song(path: str) -> Song:
    with open(path, encoding="utf-8") as f:
        return parse_song(f.read(), path)
