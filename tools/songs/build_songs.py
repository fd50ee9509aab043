#!/usr/bin/env python3
"""Rebuilds the bundled songs from their melody texts.

    tools/songs/build_songs.py --all            every content/songs/*.song, plus the song list
    tools/songs/build_songs.py OdeToJoy ...     only these songs (by file name without extension)
    tools/songs/build_songs.py --check          no rendering: verifies that the committed output
                                                matches the current sources (exit 1 when stale)

Needs fluidsynth, fluid-soundfont-gm and vorbis-tools (only when rendering).
"""
from __future__ import annotations

import argparse
import glob
import json
import os
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from songtool.audio import ToolMissing  # noqa: E402
from songtool.build import (build_song, check_song_list, music_table_text, plan_song,  # noqa: E402
                            write_json)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOURCES = os.path.join(ROOT, "content", "songs")
OUT = os.path.join(ROOT, "content", "build", "songs")
# The game's song table is generated from the melody headers, never edited by hand.
ROWS = os.path.join(ROOT, "content", "Resources", "Table", "Music.txt")


def source_files(names: list[str]) -> list[str]:
    if not names:
        return sorted(glob.glob(os.path.join(SOURCES, "*.song")))
    paths = []
    for n in names:
        p = n if n.endswith(".song") else os.path.join(SOURCES, n + ".song")
        if not os.path.exists(p):
            sys.exit(f"no melody file {p}")
        paths.append(p)
    return paths


def write_list(plans) -> None:
    rows = [p.music_row() for p in plans]
    with open(ROWS, "w", encoding="utf-8", newline="\n") as f:
        f.write(music_table_text(rows))
    index = [{"id": p.song.song_id, "name": p.song.name, "folder": p.song.name} for p in
             sorted(plans, key=lambda p: p.song.song_id)]
    write_json(os.path.join(OUT, "songs.json"), {"songs": index})


def check(paths: list[str]) -> int:
    stale = []
    plans = [plan_song(p) for p in paths]
    check_song_list(plans)
    for plan in plans:
        folder = os.path.join(OUT, plan.song.name)
        try:
            with open(os.path.join(folder, "song.json"), encoding="utf-8") as f:
                doc = json.load(f)
            with open(os.path.join(folder, plan.resources()["timing"]), encoding="utf-8") as f:
                timing = json.load(f)
            with open(os.path.join(folder, plan.resources()["midi"]), "rb") as f:
                midi_data = f.read()
        except (OSError, ValueError) as e:
            stale.append(f"{plan.song.name}: {e}")
            continue
        if doc.get("sourceSha256") != plan.source_sha256:
            stale.append(f"{plan.song.name}: built from another version of its melody or of the tool")
        if timing != json.loads(json.dumps(plan.timing())):
            stale.append(f"{plan.song.name}: timing file differs from its melody")
        if midi_data != plan.midi_bytes():
            stale.append(f"{plan.song.name}: MIDI file differs from its melody")
    with open(ROWS, encoding="utf-8") as f:
        if f.read() != music_table_text([p.music_row() for p in plans]):
            stale.append("Table/Music.txt differs from the melody headers")
    for line in stale:
        print("stale:", line)
    print(f"{len(plans)} songs checked, {len(stale)} problems")
    return 1 if stale else 0


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("names", nargs="*", help="songs to build (default with --all: every song)")
    ap.add_argument("--all", action="store_true", help="build every song and the song list")
    ap.add_argument("--check", action="store_true", help="verify the committed output without rendering")
    ap.add_argument("--jobs", type=int, default=3, help="songs rendered at once (default 3)")
    args = ap.parse_args()
    if not args.all and not args.names and not args.check:
        ap.error("name songs, or pass --all or --check")
    if args.check:
        return check(source_files(args.names))
    paths = source_files([] if args.all else args.names)
    plans = [plan_song(p) for p in paths]   # every text is read before anything is rendered
    all_plans = [plan_song(p) for p in source_files([])] if not args.all else plans
    check_song_list(all_plans)
    os.makedirs(OUT, exist_ok=True)
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for _ in pool.map(build_song, paths, [OUT] * len(paths)):
            pass
    write_list(all_plans)
    print(f"built {len(paths)} songs into {os.path.relpath(OUT, ROOT)}; rows in {os.path.relpath(ROWS, ROOT)}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (ValueError, ToolMissing, RuntimeError) as e:   # bad melody text, missing program
        sys.exit(f"build_songs: {e}")
    except subprocess.CalledProcessError as e:
        detail = e.stderr.decode(errors="replace").strip() if e.stderr else ""
        sys.exit(f"build_songs: {' '.join(map(str, e.cmd[:1]))} failed ({e.returncode}) {detail}")
