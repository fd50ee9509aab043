#!/usr/bin/env python3
"""Draws the battle's flat art (tiles, hold bars, hit glows, sparks, the error flash, the lane field and
the background layers) as PNG files under content/Resources/Battle/Art.

Only the standard library is used: every picture is computed pixel by pixel from simple shapes (rounded
rectangles, gradients, soft discs) so the art can be rebuilt anywhere and stays crisp when the templates
stretch it. Run from anywhere: python3 tools/battle_art/make_battle_art.py [--out DIR]
"""
import argparse
import math
import os
import random
import struct
import zlib


def write_png(path, width, height, pixels):
    """pixels: a flat list of (r, g, b, a) tuples, rows from the top, 0..255 each."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        row = pixels[y * width:(y + 1) * width]
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def to_bytes(c):
    return tuple(int(round(clamp(x) * 255)) for x in c)


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def rounded_rect_coverage(x, y, w, h, radius):
    """Antialiased coverage of a rounded rectangle spanning the whole image, at pixel centre (x, y)."""
    px, py = x + 0.5, y + 0.5
    dx = max(radius - px, 0.0, px - (w - radius))
    dy = max(radius - py, 0.0, py - (h - radius))
    d = math.hypot(dx, dy) - radius
    return clamp(0.5 - d)


def image(w, h, fn):
    return [to_bytes(fn(x, y)) for y in range(h) for x in range(w)]


def tile(top, bottom, edge, w=128, h=256, radius=14, border=5):
    """A rounded tile with a vertical gradient, a bright bottom edge (the side that meets the judge
    line) and a thin lighter rim."""
    def fn(x, y):
        cov = rounded_rect_coverage(x, y, w, h, radius)
        if cov <= 0:
            return (0, 0, 0, 0)
        t = y / (h - 1)
        c = mix(top, bottom, t)
        # Rim: distance to the nearest edge.
        inner = rounded_rect_coverage(x - border, y - border, w - 2 * border, h - 2 * border, max(radius - border, 1))
        rim = 1.0 - inner
        c = mix(c, mix(c, (1, 1, 1, 1), 0.35), rim)
        if y > h - 18:
            c = mix(c, edge, clamp((y - (h - 18)) / 10))
        return (c[0], c[1], c[2], c[3] * cov)
    return image(w, h, fn)


def marked_tile(top, bottom, edge, mark, w=128, h=256):
    """A colour-blind-safe tile: the plain tile with a dark mark that tells its kind by shape.
    mark: None (a tap tile, plain), "bars" (a double tile: two bars across, an equals sign) or
    "rails" (a hold tile: two lines along its length, which stay lines however far it stretches)."""
    base = tile(top, bottom, edge, w, h)
    ink = (0.07, 0.08, 0.16, 1.0)

    def fn(x, y):
        r, g, b, a = (v / 255 for v in base[y * w + x])
        cover = 0.0
        if mark == "bars":
            for cy in (h * 0.40, h * 0.60):
                cover = max(cover, clamp(0.5 + 11 - abs(y + 0.5 - cy)) * clamp(0.5 + 40 - abs(x + 0.5 - w / 2)))
        elif mark == "rails":
            # Near the edges: the hold bar that runs down the middle must not hide them.
            for cx in (w * 0.115, w * 0.885):
                cover = max(cover, clamp(0.5 + 5 - abs(x + 0.5 - cx)) * clamp(0.5 + h / 2 - 20 - abs(y + 0.5 - h / 2)))
        c = mix((r, g, b, a), (ink[0], ink[1], ink[2], a), cover)
        return c
    return image(w, h, fn)


def hatched(w, h, colour, light, period=24):
    """Diagonal stripes of `colour` and `light`: the error lane marked by a pattern, not by red alone."""
    def fn(x, y):
        u = ((x + y) % period) / period
        # Antialiased edges at u = 0 and u = 0.5.
        t = clamp(0.5 + (abs(u - 0.5) * 2 - 0.5) * period / 2)
        return mix(colour, light, t)
    return image(w, h, fn)


def soft_disc(size, colour, core=0.25, power=2.0):
    r0 = size / 2

    def fn(x, y):
        d = math.hypot(x + 0.5 - r0, y + 0.5 - r0) / r0
        if d >= 1:
            return (0, 0, 0, 0)
        a = 1.0 if d < core else (1 - (d - core) / (1 - core)) ** power
        return (colour[0], colour[1], colour[2], colour[3] * a)
    return image(size, size, fn)


def ring(size, colour, radius=0.78, width=0.09):
    r0 = size / 2

    def fn(x, y):
        d = math.hypot(x + 0.5 - r0, y + 0.5 - r0) / r0
        a = clamp(1 - abs(d - radius) / width) ** 1.5
        glow = clamp(1 - d) ** 3 * 0.35
        return (colour[0], colour[1], colour[2], clamp(a + glow))
    return image(size, size, fn)


def hold_body(w=64, h=64):
    """A bar that stretches along its length: bright centre, soft translucent sides."""
    def fn(x, y):
        u = (x + 0.5) / w * 2 - 1
        core = clamp(1 - abs(u) / 0.82)
        c = mix(hexc("#6a3df0"), hexc("#c9a8ff"), core ** 2)
        edge = clamp((1 - abs(u)) / 0.08)
        return (c[0], c[1], c[2], 0.92 * edge)
    return image(w, h, fn)


def vertical_gradient(w, h, stops):
    """stops: list of (t, colour) from the top (t = 0) to the bottom (t = 1)."""
    def fn(x, y):
        t = y / (h - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 0)
        return stops[-1][1]
    return image(w, h, fn)


def lane_field(w=360, h=640):
    """The four lanes: faint alternating fills and thin separators, fading out towards the top."""
    def fn(x, y):
        lane = min(3, int(x / (w / 4)))
        fade = 0.35 + 0.65 * (y / (h - 1))
        base = 0.10 if lane % 2 == 0 else 0.06
        c = (0.55, 0.65, 1.0, base * fade)
        sep = min(abs(x + 0.5 - k * w / 4) for k in range(1, 4))
        if sep < 1.2:
            c = (0.70, 0.80, 1.0, 0.35 * fade)
        return c
    return image(w, h, fn)


def judge_line(w=16, h=48):
    """A glowing horizontal line, brightest in the middle row."""
    def fn(x, y):
        d = abs(y + 0.5 - h / 2) / (h / 2)
        a = clamp(1 - d) ** 3 + (0.9 if d < 0.08 else 0)
        return (0.55, 0.95, 1.0, clamp(a))
    return image(w, h, fn)


def band(w=16, h=64):
    """The hit band behind the judge line: clear at the top, a faint wash towards the line."""
    def fn(x, y):
        t = y / (h - 1)
        return (0.40, 0.85, 1.0, 0.30 * t ** 2)
    return image(w, h, fn)


def stars(w=360, h=640, count=140, seed=7, colour=(1, 1, 1)):
    rng = random.Random(seed)
    px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)
    px = [list(p) for p in px]
    for _ in range(count):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h * 0.8)
        r = rng.choice([0.7, 0.9, 1.2, 1.6, 2.2])
        bright = rng.uniform(0.4, 1.0)
        for y in range(max(0, int(cy - 4)), min(h, int(cy + 5))):
            for x in range(max(0, int(cx - 4)), min(w, int(cx + 5))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = clamp(1 - d / (r * 1.8)) ** 2 * bright
                if a > px[y * w + x][3]:
                    px[y * w + x] = [colour[0], colour[1], colour[2], a]
    return [to_bytes(p) for p in px]


def hills(w=360, h=240, seed=3, far=False):
    rng = random.Random(seed)
    phases = [rng.uniform(0, math.tau) for _ in range(3)]
    top = hexc("#2a1e5c") if far else hexc("#171233")
    bottom = hexc("#1a1440") if far else hexc("#0b0a1c")

    def ridge(x):
        u = x / w
        v = 0.55 + 0.12 * math.sin(u * 5.1 + phases[0]) + 0.07 * math.sin(u * 11.3 + phases[1]) + 0.03 * math.sin(u * 23 + phases[2])
        return (v - (0.12 if far else 0.0)) * h

    def fn(x, y):
        edge = ridge(x + 0.5)
        depth = (h - y) - (h - edge)
        cov = clamp(0.5 + (y + 0.5 - (h - edge)))
        if cov <= 0:
            return (0, 0, 0, 0)
        t = clamp((y - (h - edge)) / max(edge, 1))
        c = mix(top, bottom, t)
        return (c[0], c[1], c[2], cov)
    return image(w, h, fn)


def aurora(w=180, h=320, seed=11):
    rng = random.Random(seed)
    ph = [rng.uniform(0, math.tau) for _ in range(2)]

    def fn(x, y):
        u, v = x / w, y / h
        centre = 0.45 + 0.12 * math.sin(u * 6 + ph[0]) + 0.05 * math.sin(u * 15 + ph[1])
        d = abs(v - centre)
        a = clamp(1 - d / 0.16) ** 2 * 0.55 * (0.6 + 0.4 * math.sin(u * 40 + ph[0]) ** 2)
        c = mix(hexc("#3ef0c8"), hexc("#7a5cff"), clamp(u))
        return (c[0], c[1], c[2], a)
    return image(w, h, fn)


def flat(w, h, colour):
    return [to_bytes(colour)] * (w * h)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "content", "Resources", "Battle", "Art"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    art = {
        # Periwinkle, light enough for at least 3:1 against the night sky (WCAG contrast).
        "TileSingle": (128, 256, tile(hexc("#7d8aec"), hexc("#6a78d8"), hexc("#48e5ff"))),
        # The colour-blind-safe look: kinds apart by lightness (CIE L* about 94, 74, 58) and by a mark.
        "TileSafeSingle": (128, 256, marked_tile(hexc("#f4f6ff"), hexc("#e0e6ff"), hexc("#ffffff"), None)),
        "TileSafeDouble": (128, 256, marked_tile(hexc("#ffb020"), hexc("#f29a00"), hexc("#fff0c0"), "bars")),
        "TileSafeLong": (128, 256, marked_tile(hexc("#5393f5"), hexc("#4280ea"), hexc("#c0dcff"), "rails")),
        "ErrorSafe": (128, 256, hatched(128, 256, hexc("#ff3b5c", 0.9), hexc("#fff4f4", 0.9))),
        "HoldBody": (64, 64, hold_body()),
        "HoldHead": (128, 128, soft_disc(128, hexc("#efe3ff"), core=0.42, power=1.6)),
        "GlowPerfect": (256, 256, soft_disc(256, hexc("#ffd86b"), core=0.12, power=2.2)),
        "GlowNormal": (256, 256, soft_disc(256, hexc("#9fe9ff"), core=0.10, power=2.6)),
        "HitRing": (256, 256, ring(256, hexc("#ffffff"))),
        "Spark": (32, 32, soft_disc(32, hexc("#ffffff"), core=0.2, power=2.0)),
        "ErrorFlash": (16, 64, vertical_gradient(16, 64, [(0, hexc("#ff3b5c", 0.0)), (0.5, hexc("#ff3b5c", 0.35)), (1, hexc("#ff3b5c", 0.75))])),
        "LaneField": (360, 640, lane_field()),
        "JudgeLine": (16, 48, judge_line()),
        "HitBand": (16, 64, band()),
        "BgSky": (8, 256, vertical_gradient(8, 256, [(0, hexc("#07081a")), (0.55, hexc("#1a1450")), (1, hexc("#3b1d5e"))])),
        "BgStars": (360, 640, stars()),
        "BgStarsDense": (360, 640, stars(count=260, seed=21, colour=(0.8, 0.9, 1.0))),
        "BgHillsFar": (360, 240, hills(seed=5, far=True)),
        "BgHillsNear": (360, 240, hills(seed=3)),
        "BgAurora": (180, 320, aurora()),
        "White": (4, 4, flat(4, 4, (1, 1, 1, 1))),
    }
    for name, (w, h, px) in art.items():
        write_png(os.path.join(args.out, name + ".png"), w, h, px)
        print(f"{name}.png {w}x{h}")


if __name__ == "__main__":
    main()
