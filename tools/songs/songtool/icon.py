"""Song icons: a small PNG writer (zlib from the standard library) and generated art.

Each icon is a diagonal gradient in the song's two colours with rounded corners, a pale disc and a
white eighth note, so songs are told apart by colour at a glance.
"""
from __future__ import annotations

import hashlib
import math
import struct
import zlib

SIZE = 128


def png_bytes(width: int, height: int, rows: list[bytes], channels: int = 4) -> bytes:
    """rows: one bytes object of width*channels 8-bit values per row."""
    def chunk(tag: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    color_type = {3: 2, 4: 6}[channels]
    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 on every row
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def default_colors(name: str) -> list[tuple[int, int, int]]:
    """Two colours from the song's name, so a song without a 'color:' line still gets its own."""
    h = hashlib.sha256(name.encode()).digest()
    hue = h[0] / 255.0
    return [_hsv(hue, 0.65, 0.95), _hsv((hue + 0.12) % 1.0, 0.8, 0.55)]


def _hsv(h: float, s: float, v: float) -> tuple[int, int, int]:
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


def _in_note(x: float, y: float) -> bool:
    # Head: an ellipse tilted by -20 degrees.
    hx, hy = x - 56.0, y - 88.0
    c, s = math.cos(-0.35), math.sin(-0.35)
    u, v = hx * c - hy * s, hx * s + hy * c
    if (u / 15.0) ** 2 + (v / 10.5) ** 2 <= 1.0:
        return True
    # Stem on the right of the head.
    if 66.0 <= x <= 71.5 and 34.0 <= y <= 86.0:
        return True
    # Flag: a band that curves down and to the right from the top of the stem.
    if 70.0 <= x <= 92.0:
        t = (x - 70.0) / 22.0
        top = 34.0 + 22.0 * t * t + 8.0 * t
        if top <= y <= top + 9.0 - 4.0 * t:
            return True
    return False


def _coverage(test, x: int, y: int) -> float:
    hits = 0
    for sy in (0.17, 0.5, 0.83):
        for sx in (0.17, 0.5, 0.83):
            hits += test(x + sx, y + sy)
    return hits / 9.0


def icon_png(colors: list[tuple[int, int, int]]) -> bytes:
    a, b = colors[0], colors[1] if len(colors) > 1 else colors[0]
    corner = 20.0
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            t = (x + y) / (2.0 * (SIZE - 1))
            rgb = [a[k] + (b[k] - a[k]) * t for k in range(3)]
            # Pale disc behind the note.
            d = math.hypot(x + 0.5 - 64.0, y + 0.5 - 64.0)
            disc = max(0.0, min(1.0, 46.0 - d)) * 0.22
            rgb = [c + (255 - c) * disc for c in rgb]
            note = _coverage(_in_note, x, y)
            rgb = [c + (255 - c) * note for c in rgb]
            # Rounded corners through alpha.
            cx = min(max(x + 0.5, corner), SIZE - corner)
            cy = min(max(y + 0.5, corner), SIZE - corner)
            alpha = max(0.0, min(1.0, corner - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5))
            row += bytes([int(round(c)) for c in rgb] + [int(round(alpha * 255))])
        rows.append(bytes(row))
    return png_bytes(SIZE, SIZE, rows)
