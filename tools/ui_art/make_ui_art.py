#!/usr/bin/env python3
"""Draws the window art (backgrounds, panels, buttons, icons, bars, judgement badges) as PNG files
under content/Resources/UI/. Only the standard library is used: shapes are signed distances with one
pixel of soft edge, so every piece is clean at the size the templates show it (1 texture pixel per
reference unit, 720x1280 screen). Texts are the windows' own; only the judgement badges carry words,
drawn with a small dot-matrix font.

    python3 tools/ui_art/make_ui_art.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "content", "Resources", "UI")


def write_png(path, w, h, px):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(px[y * w * 4:(y + 1) * w * 4])

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def blend(self, x, y, rgba, cover):
        if cover <= 0:
            return
        i = (y * self.w + x) * 4
        r, g, b, a = rgba
        sa = a * cover
        da = self.px[i + 3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for k, c in enumerate((r, g, b)):
            dc = self.px[i + k] / 255.0
            self.px[i + k] = int(round((c * sa + dc * da * (1 - sa)) / oa * 255))
        self.px[i + 3] = int(round(oa * 255))

    def shape(self, sdf, color, bbox=None):
        """Fills where sdf(x, y) < 0; `color` is an (r, g, b, a) or a function of (x, y)."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                d = sdf(x + 0.5, y + 0.5)
                cover = min(1.0, max(0.0, 0.5 - d))
                if cover > 0:
                    self.blend(x, y, color(x, y) if callable(color) else color, cover)

    def save(self, name):
        write_png(os.path.join(OUT, name + ".png"), self.w, self.h, self.px)


def rgb(hexstr, a=1.0):
    return (int(hexstr[0:2], 16) / 255, int(hexstr[2:4], 16) / 255, int(hexstr[4:6], 16) / 255, a)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def rrect(cx, cy, hw, hh, r):
    def f(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def polygon(points):
    n = len(points)

    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def vgrad(top, bottom, h):
    return lambda x, y: mix(top, bottom, y / max(1, h - 1))


def star_points(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(n * 2):
        ang = -math.pi / 2 + i * math.pi / n
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return pts


def background():
    w, h = 360, 640
    c = Canvas(w, h)
    c.shape(lambda x, y: -1, vgrad(rgb("2B1B5E"), rgb("0E2A4F"), h))
    # Soft light spots and faint lane lines give the screen depth without pulling the eye.
    for cx, cy, r, col in ((60, 90, 120, rgb("7B4DFF", 0.18)), (320, 260, 150, rgb("00C2FF", 0.12)),
                           (90, 560, 170, rgb("FF4D9D", 0.10))):
        c.shape(lambda x, y, cx=cx, cy=cy, r=r: (math.hypot(x - cx, y - cy) - r) / r * 40,
                lambda x, y, cx=cx, cy=cy, r=r, col=col: (col[0], col[1], col[2],
                                                         col[3] * max(0.0, 1 - math.hypot(x - cx, y - cy) / r)))
    for i in range(1, 4):
        x = w * i / 4
        c.shape(lambda px, py, x=x: abs(px - x) - 0.4, rgb("FFFFFF", 0.05))
    c.save("bg_main")


def battle_top():
    w, h = 720, 150
    c = Canvas(w, h)
    c.shape(lambda x, y: -1, lambda x, y: (0.05, 0.03, 0.12, 0.75 * (1 - y / h) + 0.05))
    c.save("battle_top")


def panel(name, w, h, r, top, bottom, border=None):
    c = Canvas(w, h)
    c.shape(rrect(w / 2, h / 2, w / 2 - 1, h / 2 - 1, r), vgrad(top, bottom, h))
    if border:
        c.shape(subtract(rrect(w / 2, h / 2, w / 2 - 1, h / 2 - 1, r), rrect(w / 2, h / 2, w / 2 - 4, h / 2 - 4, r - 3)),
                border)
    c.save(name)


def button(name, w, h, top, bottom):
    c = Canvas(w, h)
    r = h / 2 - 2
    # A darker lip under the face reads as a pressable button.
    c.shape(rrect(w / 2, h / 2 + 3, w / 2 - 2, h / 2 - 5, r), mix(bottom, (0, 0, 0, 1), 0.35))
    c.shape(rrect(w / 2, h / 2 - 2, w / 2 - 2, h / 2 - 5, r), vgrad(top, bottom, h))
    c.shape(rrect(w / 2, h * 0.3, w / 2 - r * 0.6, h * 0.12, h * 0.12), rgb("FFFFFF", 0.22))
    c.save(name)


def star(name, full):
    s = 64
    c = Canvas(s, s)
    pts = star_points(32, 34, 30, 13)
    if full:
        c.shape(polygon(pts), vgrad(rgb("FFE15A"), rgb("FF9F1C"), s))
        c.shape(polygon(star_points(32, 34, 18, 8)), rgb("FFFFFF", 0.25))
    else:
        c.shape(polygon(pts), rgb("FFFFFF", 0.18))
        c.shape(subtract(polygon(pts), polygon(star_points(32, 34, 24, 10.4))), rgb("FFFFFF", 0.45))
    c.save(name)


def crown(name, full):
    w, h = 64, 64
    c = Canvas(w, h)
    pts = [(6, 50), (6, 18), (20, 32), (32, 10), (44, 32), (58, 18), (58, 50)]
    body = polygon(pts)
    if full:
        c.shape(body, vgrad(rgb("FFE680"), rgb("E0A800"), h))
        for cx in (6, 32, 58):
            c.shape(circle(cx, 14 if cx != 32 else 8, 5), rgb("FF5C8A"))
        c.shape(rrect(32, 47, 26, 3, 2), rgb("FFF6C8", 0.8))
    else:
        c.shape(body, rgb("FFFFFF", 0.18))
        c.shape(subtract(body, polygon([(11, 46), (11, 28), (20, 37), (32, 20), (44, 37), (53, 28), (53, 46)])),
                rgb("FFFFFF", 0.45))
    c.save(name)


def icons():
    c = Canvas(48, 48)
    c.shape(polygon([(14, 8), (40, 24), (14, 40)]), rgb("FFFFFF"))
    c.save("icon_play")
    c = Canvas(48, 48)
    c.shape(rrect(20, 24, 16, 12, 4), rgb("FFFFFF"))
    c.shape(polygon([(34, 24), (46, 14), (46, 34)]), rgb("FFFFFF"))
    c.save("icon_video")
    c = Canvas(48, 48)
    c.shape(circle(24, 24, 21), vgrad(rgb("FFE15A"), rgb("F39C12"), 48))
    c.shape(ring(24, 24, 15, 2.5), rgb("B9770E", 0.8))
    c.shape(rrect(24, 24, 3, 8, 1.5), rgb("B9770E", 0.9))
    c.save("icon_coin")
    c = Canvas(64, 64)
    c.shape(subtract(rrect(32, 22, 14, 16, 14), rrect(32, 24, 8, 12, 8)), rgb("DDE3F0"))
    c.shape(rrect(32, 42, 20, 16, 5), vgrad(rgb("F5F7FF"), rgb("AEB8D0"), 64))
    c.shape(circle(32, 40, 4), rgb("4A5270"))
    c.shape(rrect(32, 47, 1.8, 5, 1.5), rgb("4A5270"))
    c.save("icon_lock")
    # The song disc shown until a song's own icon arrives.
    c = Canvas(110, 110)
    c.shape(circle(55, 55, 52), lambda x, y: mix(rgb("8E5CFF"), rgb("FF5CA8"), (x + y) / 220))
    c.shape(ring(55, 55, 38, 1.5), rgb("FFFFFF", 0.25))
    c.shape(ring(55, 55, 28, 1.5), rgb("FFFFFF", 0.2))
    c.shape(circle(55, 55, 11), rgb("FFFFFF", 0.9))
    c.shape(union(rrect(62, 44, 2.5, 20, 1), polygon([(62, 24), (76, 30), (76, 36), (64.5, 31)]),
                  circle(55, 64, 7.5)), rgb("2B1B5E", 0.9))
    c.save("icon_song")
    c = Canvas(48, 48)
    c.shape(circle(24, 24, 22), rgb("FFFFFF", 0.2))
    c.shape(union(rrect(24, 24, 12, 3, 1.5), rrect(24, 24, 3, 12, 1.5)), rgb("FFFFFF"))
    c.save("icon_plus")


def bars():
    for name, w, h, top, bottom in (("bar_bg", 520, 36, rgb("1A1238", 0.85), rgb("251A4D", 0.85)),
                                    ("bar_fill", 520, 36, rgb("5CF2FF"), rgb("2E8BFF")),
                                    ("bar_small_bg", 600, 20, rgb("000000", 0.45), rgb("000000", 0.45)),
                                    ("bar_small_fill", 600, 20, rgb("FFE15A"), rgb("FF8A00"))):
        c = Canvas(w, h)
        c.shape(rrect(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1), vgrad(top, bottom, h))
        if "fill" in name:
            c.shape(rrect(w / 2, h * 0.32, w / 2 - h / 2, h * 0.12, h * 0.12), rgb("FFFFFF", 0.35))
        c.save(name)
    c = Canvas(260, 260)
    c.shape(ring(130, 130, 112, 20), lambda x, y: mix(rgb("5CF2FF"), rgb("FF5CA8"), y / 260))
    c.save("ring_timer")
    c = Canvas(260, 260)
    c.shape(ring(130, 130, 112, 22), rgb("FFFFFF", 0.12))
    c.save("ring_timer_bg")


# 5x7 dot-matrix letters for the judgement badges.
FONT = {
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    " ": ["00000"] * 7,
}


def word(c, text, cx, cy, cell, color):
    width = len(text) * 6 * cell - cell
    x0 = cx - width / 2
    y0 = cy - 3.5 * cell
    for i, ch in enumerate(text):
        rows = FONT[ch]
        for ry, row in enumerate(rows):
            for rx, bit in enumerate(row):
                if bit == "1":
                    px = x0 + (i * 6 + rx) * cell + cell / 2
                    py = y0 + ry * cell + cell / 2
                    bb = (int(px - cell), int(py - cell), int(px + cell) + 1, int(py + cell) + 1)
                    c.shape(rrect(px, py, cell * 0.56, cell * 0.56, cell * 0.3), color, bb)


def judge(name, text, top, bottom):
    w, h = 340, 96
    c = Canvas(w, h)
    word(c, text, w / 2 + 3, h / 2 + 4, 7, rgb("000000", 0.35))
    word(c, text, w / 2, h / 2, 7, vgrad(top, bottom, h))
    c.save(name)


def safe_judge(name, text, fill, symbol):
    """The colour-blind-safe badge: one flat fill whose lightness steps down from Perfect to NotBad, and
    a symbol on either side of the word (star, disc, triangle, square), so a grade reads without hue."""
    w, h = 340, 96
    c = Canvas(w, h)
    cy = h / 2
    shadow = rgb("000000", 0.45)
    for dx, colour in ((3, shadow), (0, fill)):
        word(c, text, w / 2 + dx, cy + dx, 6, colour)
        for sx in (24, w - 24):
            x, y = sx + dx, cy + dx
            if symbol == "star":
                sdf = polygon(star_points(x, y, 20, 8.5))
            elif symbol == "disc":
                sdf = circle(x, y, 15)
            elif symbol == "triangle":
                sdf = polygon([(x, y - 17), (x + 17, y + 13), (x - 17, y + 13)])
            else:
                sdf = rrect(x, y, 12, 12, 2)
            c.shape(sdf, colour, (int(x - 24), int(y - 24), int(x + 25), int(y + 25)))
    c.save(name)


def main():
    os.makedirs(OUT, exist_ok=True)
    background()
    battle_top()
    panel("panel_card", 660, 150, 28, rgb("FFFFFF", 0.16), rgb("FFFFFF", 0.08), rgb("FFFFFF", 0.22))
    panel("panel_popup", 600, 760, 40, rgb("3B2A7A"), rgb("1E1848"), rgb("8E7BFF", 0.8))
    panel("panel_dialog", 600, 440, 40, rgb("3B2A7A"), rgb("1E1848"), rgb("8E7BFF", 0.8))
    panel("panel_songcard", 620, 330, 40, rgb("1E1848", 0.88), rgb("140F33", 0.88), rgb("8E7BFF", 0.6))
    panel("panel_header", 680, 120, 36, rgb("FFFFFF", 0.14), rgb("FFFFFF", 0.06), rgb("FFFFFF", 0.18))
    panel("panel_toast", 560, 110, 55, rgb("000000", 0.78), rgb("000000", 0.78))
    panel("badge_new", 84, 36, 18, rgb("FF6B6B"), rgb("E63946"))
    button("btn_green", 200, 80, rgb("6BE38A"), rgb("22A45D"))
    button("btn_blue", 200, 80, rgb("6FC3FF"), rgb("2F6FEB"))
    button("btn_gold", 200, 80, rgb("FFD45C"), rgb("F08C00"))
    button("btn_wide_green", 440, 110, rgb("6BE38A"), rgb("22A45D"))
    button("btn_wide_blue", 440, 110, rgb("6FC3FF"), rgb("2F6FEB"))
    button("btn_wide_gold", 440, 110, rgb("FFD45C"), rgb("F08C00"))
    button("btn_wide_grey", 440, 110, rgb("A8B0C8"), rgb("69718C"))
    star("star_full", True)
    star("star_empty", False)
    crown("crown_full", True)
    crown("crown_empty", False)
    icons()
    bars()
    judge("judge_perfect", "PERFECT", rgb("FFF27A"), rgb("FF9F1C"))
    judge("judge_great", "GREAT", rgb("7CFFB2"), rgb("1FC97A"))
    judge("judge_good", "GOOD", rgb("7FD8FF"), rgb("2F8BEB"))
    judge("judge_notbad", "NOT BAD", rgb("E3C8FF"), rgb("9B6BFF"))
    # CIE L* 96, 82, 67, 50: at least 14 apart, which survives every kind of colour blindness.
    safe_judge("judge_safe_perfect", "PERFECT", rgb("FFF6B0"), "star")
    safe_judge("judge_safe_great", "GREAT", rgb("6FE0A8"), "disc")
    safe_judge("judge_safe_good", "GOOD", rgb("4AA8FF"), "triangle")
    safe_judge("judge_safe_notbad", "NOT BAD", rgb("8458EE"), "square")


if __name__ == "__main__":
    main()
