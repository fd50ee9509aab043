"""A minimal Standard MIDI File writer (format 1) and the reader the tests use to check it."""
from __future__ import annotations

import struct

PPQ = 960  # ticks per quarter note; divisible by 2, 3, 4, 5, 8, 16 so common note lengths are exact


def vlq(value: int) -> bytes:
    """Variable-length quantity: 7 bits per byte, high bit set on all but the last byte."""
    if value < 0:
        raise ValueError("negative delta time")
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _track(events: list[tuple[int, int, bytes]], end_tick: int) -> bytes:
    """events: (tick, order, bytes). At one tick, lower order goes first (note-offs before note-ons,
    so a repeated pitch is released before it sounds again)."""
    data = bytearray()
    last = 0
    for tick, _, payload in sorted(events, key=lambda e: (e[0], e[1])):
        if tick > end_tick:
            raise ValueError("event after the end of the track")
        data += vlq(tick - last) + payload
        last = tick
    data += vlq(end_tick - last) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def note_events(channel: int, program: int, velocity: int,
                notes: list[tuple[int, int, list[int]]]) -> list[tuple[int, int, bytes]]:
    """notes: (start tick, end tick, pitches)."""
    events = [(0, 0, bytes([0xC0 | channel, program]))]
    for start, end, pitches in notes:
        for p in pitches:
            events.append((end, 1, bytes([0x80 | channel, p, 0])))
            events.append((start, 2, bytes([0x90 | channel, p, velocity])))
    return events


def write_midi(tempo_us: int, numerator: int, denominator: int, voices: list[list[tuple[int, int, bytes]]],
               end_tick: int) -> bytes:
    """One conductor track (time signature, the single tempo) and one track per voice."""
    if not 0 < tempo_us < 1 << 24:
        raise ValueError("tempo out of range")
    dd = denominator.bit_length() - 1
    conductor = [
        (0, 0, b"\xff\x58\x04" + bytes([numerator, dd, 24, 8])),
        (0, 0, b"\xff\x51\x03" + tempo_us.to_bytes(3, "big")),
    ]
    tracks = [_track(conductor, end_tick)] + [_track(v, end_tick) for v in voices]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    return header + b"".join(tracks)


def read_midi(data: bytes) -> dict:
    """Parses what write_midi writes: {'ppq', 'tracks': [[(abs tick, status, data bytes)]]}.
    Meta events are reported with status 0xFF and data = type byte + payload."""
    if data[:4] != b"MThd":
        raise ValueError("not a MIDI file")
    _, fmt, ntracks, ppq = struct.unpack(">IHHH", data[4:14])
    pos = 14
    tracks = []
    for _ in range(ntracks):
        if data[pos:pos + 4] != b"MTrk":
            raise ValueError("missing track chunk")
        (length,) = struct.unpack(">I", data[pos + 4:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 8 + length
        i, tick, events = 0, 0, []
        while i < len(chunk):
            delta = 0
            while True:
                b = chunk[i]
                i += 1
                delta = (delta << 7) | (b & 0x7F)
                if not b & 0x80:
                    break
            tick += delta
            status = chunk[i]
            if status == 0xFF:
                mtype, mlen = chunk[i + 1], chunk[i + 2]
                events.append((tick, 0xFF, bytes(chunk[i + 1:i + 3 + mlen])))
                i += 3 + mlen
            else:
                size = 2 if status & 0xF0 in (0xC0, 0xD0) else 3
                events.append((tick, status, bytes(chunk[i + 1:i + size])))
                i += size
        tracks.append(events)
    return {"format": fmt, "ppq": ppq, "tracks": tracks}
