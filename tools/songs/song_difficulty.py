#!/usr/bin/env python3
"""Writes the tilesPerSecond column of content/Resources/Table/SongInfo.txt from the charts the game
generates for the built songs (content/build/songs), so the song list's difficulty marks follow the
charts players meet. The charts come from the game itself (`tiles chart`, seed 1); tiles per second is
the playable tiles (no start tile; a double or a hold counts once) over the time from the first tile's
start to the last tile's end, as src/battle/ChartDifficulty.cpp computes it.

    python3 tools/songs/song_difficulty.py --tiles build/ci/src/tiles
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def read_table(path):
    with open(path, encoding="utf-8-sig") as f:
        return [line.rstrip("\n").split("\t") for line in f]


def tiles_per_second(chart):
    first = last = None
    tiles = 0
    for phase in chart["phases"]:
        division = chart["samplePerBeat"] * phase["baseBeat"] / chart["sampleRate"]
        for node in phase["nodes"]:
            if node["type"] == "Start" or not node["blocks"]:
                continue
            start = (phase["start"] + node["start"]) * division
            end = (phase["start"] + node["end"]) * division
            first = start if first is None else min(first, start)
            last = end if last is None else max(last, end)
            tiles += 1
    return tiles / (last - first) if tiles and last > first else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tiles", required=True, help="the game's executable")
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    args = parser.parse_args()
    music = read_table(os.path.join(args.content, "Resources", "Table", "Music.txt"))
    head = music[0]
    by_id = {row[head.index("id")]: row for row in music[3:] if row and row[0]}
    info_path = os.path.join(args.content, "Resources", "Table", "SongInfo.txt")
    info = read_table(info_path)
    column = info[0].index("tilesPerSecond")
    for row in info[3:]:
        if not row or not row[0]:
            continue
        song = by_id.get(row[0])
        if song is None:
            sys.exit(f"song_difficulty: SongInfo row {row[0]} has no Music row")
        name, base = song[head.index("name")], song[head.index("basebeat")]
        timing = os.path.join(args.content, "build", "songs", name, "Music", name + ".timing.json")
        out = subprocess.run([args.tiles, "chart", timing, "--track", "Level_" + name, "--base-beat", base, "--seed", "1"],
                             check=True, capture_output=True, text=True).stdout
        row[column] = "%.2f" % tiles_per_second(json.loads(out))
        print(f"{name}: {row[column]} tiles/s")
    with open(info_path, "w", encoding="utf-8", newline="\n") as f:
        for row in info:
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
