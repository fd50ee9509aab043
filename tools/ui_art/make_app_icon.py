#!/usr/bin/env python3
"""Writes the desktop icon (packaging/tiles.png, 256x256): four lanes on the game's night blue, a dark
tile in the second lane crossing the glowing judge line. Plain zlib, no imaging library needed.

    python3 tools/ui_art/make_app_icon.py [output.png]
"""
import os
import struct
import sys
import zlib

SIZE = 256
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "tiles.png")


def pixel(x, y):
    # Rounded square: outside the corners is transparent.
    r, inset = 44, 8
    cx = min(max(x, inset + r), SIZE - 1 - inset - r)
    cy = min(max(y, inset + r), SIZE - 1 - inset - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    t = y / SIZE
    bg = (int(34 + 40 * t), int(28 + 22 * t), int(86 + 60 * t), 255)
    lane_w = (SIZE - 2 * inset) / 4
    lane = int((x - inset) / lane_w)
    in_lane_x = (x - inset) - lane * lane_w
    if 0 < lane < 4 and in_lane_x < 2:
        return (120, 110, 200, 255)  # lane gap
    judge = 178
    if abs(y - judge) <= 3:
        return (255, 212, 92, 255)  # the judge line
    if lane == 1 and 92 <= y <= 200 and 6 <= in_lane_x <= lane_w - 6:
        return (20, 18, 40, 255)  # the tile
    if lane == 3 and 20 <= y <= 70 and 6 <= in_lane_x <= lane_w - 6:
        return (20, 18, 40, 255)
    return bg


def main():
    rows = b"".join(b"\x00" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(os.path.abspath(OUT)), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
