#!/usr/bin/env python3
"""Builds the game's resource packages, their manifest and the version files from folders of content.

Output (P is the platform name, "Android" unless --platform says otherwise), under --out:
  P/Art/<hash>                one ZIP package per group of assets, named by the MD5 of its bytes
  P/Art/Config.json           the manifest: [{"Name", "Hash", "Package", "Type", "Depend"}, ...]
  P/P_VersionConfig.json      {"Platfrom": P, "Version": V, "Assets": [{"HashName", "LocalPath", "start"}]}
  P/P_BuildIn.json            {"<HashName>": "<LocalPath>", ...}: the files shipped with the game

Inputs:
  --art DIR[=PREFIX]  every file below DIR is an asset named PREFIX/<path without extension>
                      (".txt", ".json", ".png", ".ogg", ".wav", ".flac", ".mp3", ".bytes", ".tsv", ".csv",
                      ".spriteatlas"). Each file is a package of its own, except that a folder holding a
                      "package.json" makes one package of every file below it; that file may list
                      {"depend": ["<asset name>", ...]}, whose packages are opened first.
  --songs DIR         the song tool's output (DIR/songs.json and DIR/<folder>/song.json): per song one
                      pack with the template "Music/Music_<name>", its clip "Music/<name>" and its timing
                      "Music/<name>.timing"; the preview "MP3/<name>" and the icon "Icon/<name>" are
                      packages of their own.

Package entries are the lower-case asset names plus their extension ("music/twinklestar.ogg"), as the
game's loader looks assets up by the lower-case name. Archives are byte-for-byte reproducible.
"""
import argparse
import fnmatch
import hashlib
import io
import json
import os
import re
import sys
import zipfile

EXTENSIONS = {".txt": 3, ".bytes": 3, ".tsv": 3, ".csv": 3, ".json": 0, ".png": 1,
              ".ogg": 2, ".wav": 2, ".flac": 2, ".mp3": 2, ".spriteatlas": 4}
HEX_NAME = re.compile(r"^[0-9a-f]{32}$")
SAFE_PART = re.compile(r"^[A-Za-z0-9_.\- ]+$")


class Asset:
    def __init__(self, name, ext, data):
        self.name, self.ext, self.data = name, ext, data
        self.type = EXTENSIONS[ext]
        if ext == ".json":
            try:
                doc = json.loads(data.decode("utf-8-sig"))
            except ValueError as e:
                sys.exit(f"build_packages: {name}{ext} is not JSON: {e}")
            if not (isinstance(doc, dict) and "root" in doc):
                self.type = 3  # a JSON text (timing files), not a template
        self.entry = name.lower() + ext

    def sprite_names(self):
        doc = json.loads(self.data.decode("utf-8-sig"))
        return sorted(doc.get("sprites", {}).keys())


class Package:
    def __init__(self, assets, depend_names=(), keep_order=False):
        # The atlas, if any, is the last entry: the loader reads an atlas package's last entry. The
        # loader also takes the first entry containing "<lower-case name>." so order can matter.
        self.assets = list(assets) if keep_order else sorted(assets, key=lambda a: (a.type == 4, a.entry))
        self.depend_names = list(depend_names)
        self.bytes = make_zip(self.assets)
        self.hash = hashlib.md5(self.bytes).hexdigest()

    def holder(self):
        atlases = [a for a in self.assets if a.type == 4]
        return atlases[0] if atlases else self.assets[0]


def check_name(name):
    parts = name.split("/")
    if not name or any(p in ("", ".", "..") or not SAFE_PART.match(p) for p in parts):
        sys.exit(f"build_packages: asset name not allowed: {name!r}")
    return name


def make_zip(assets):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for a in assets:
            info = zipfile.ZipInfo(a.entry, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, a.data)
    return buf.getvalue()


def read_asset(path, name):
    ext = os.path.splitext(path)[1].lower()
    if ext not in EXTENSIONS:
        return None
    with open(path, "rb") as f:
        return Asset(check_name(name), ext, f.read())


def collect_art(art_arg):
    folder, _, prefix = art_arg.partition("=")
    folder = os.path.normpath(folder)
    if not os.path.isdir(folder):
        sys.exit(f"build_packages: no such folder: {folder}")
    packages = []
    grouped = set()

    def name_of(path):
        rel = os.path.relpath(path, folder).replace(os.sep, "/")
        stem = os.path.splitext(rel)[0]
        return f"{prefix}/{stem}" if prefix else stem

    for root, dirs, files in os.walk(folder):
        dirs.sort()
        if any(root == g or root.startswith(g + os.sep) for g in grouped):
            continue
        if "package.json" in files:
            with open(os.path.join(root, "package.json"), encoding="utf-8") as f:
                desc = json.load(f)
            members = []
            for r2, d2, f2 in os.walk(root):
                d2.sort()
                for fn in sorted(f2):
                    if fn == "package.json":
                        continue
                    a = read_asset(os.path.join(r2, fn), name_of(os.path.join(r2, fn)))
                    if a:
                        members.append(a)
            grouped.add(root)
            if members:
                packages.append(Package(members, desc.get("depend", [])))
            continue
        for fn in sorted(files):
            a = read_asset(os.path.join(root, fn), name_of(os.path.join(root, fn)))
            if a:
                packages.append(Package([a]))
    return packages


def song_template(name, clip, timing):
    return json.dumps({"root": {"name": f"Music_{name}", "components": [
        {"type": "AudioSource", "settings": {"playOnAwake": False}},
        {"type": "MusicTimingBinder", "settings": {"id": name, "timing": timing, "clip": clip}}]}},
        indent=1).encode("utf-8")


def collect_songs(folder):
    with open(os.path.join(folder, "songs.json"), encoding="utf-8") as f:
        songs = json.load(f)["songs"]
    packages = []
    for song in songs:
        sdir = os.path.join(folder, song.get("folder", song["name"]))
        with open(os.path.join(sdir, "song.json"), encoding="utf-8") as f:
            desc = json.load(f)
        name = check_name(desc["name"])
        files = desc["files"]

        def asset(key):
            rel = files[key]
            return read_asset(os.path.join(sdir, rel), os.path.splitext(rel)[0])

        clip, timing = asset("clip"), asset("timing")
        templ = Asset(f"Music/Music_{name}", ".json", song_template(name, clip.name, timing.name))
        # The clip before its timing text: "music/<name>." matches both entries and the first one wins.
        packages.append(Package([templ, clip, timing], keep_order=True))
        for key in ("preview", "icon"):
            if key in files:
                packages.append(Package([asset(key)]))
    return packages


def build_manifest(packages):
    by_name = {}
    for p in packages:
        for a in p.assets:
            if a.name in by_name:
                sys.exit(f"build_packages: asset {a.name} appears twice")
            by_name[a.name] = p
    items = []
    for p in packages:
        depend = []
        for dn in p.depend_names:
            if dn not in by_name:
                sys.exit(f"build_packages: {p.holder().name} depends on unknown asset {dn}")
            h = by_name[dn].hash
            if h != p.hash and h not in depend:
                depend.append(h)
        holder = p.holder()
        for a in p.assets:
            own = a is holder
            items.append({"Name": a.name,
                          "Hash": p.hash if own else hashlib.md5(a.entry.encode() + a.data).hexdigest(),
                          "Package": "" if own else p.hash,
                          "Type": a.type, "Depend": depend})
        if holder.type == 4:
            prefix = holder.name.rsplit("/", 1)[0] + "/" if "/" in holder.name else ""
            for sprite in holder.sprite_names():
                items.append({"Name": check_name(prefix + sprite),
                              "Hash": hashlib.md5((holder.entry + "#" + sprite).encode()).hexdigest(),
                              "Package": p.hash, "Type": 4, "Depend": depend})
    items.sort(key=lambda i: i["Name"])
    return items


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True, help="shipped folder to write (the game's streaming assets)")
    ap.add_argument("--platform", default="Android")
    ap.add_argument("--version", type=float, default=1.0)
    ap.add_argument("--art", action="append", default=[], help="DIR[=PREFIX]")
    ap.add_argument("--songs", action="append", default=[], help="song tool output folder")
    ap.add_argument("--on-demand", action="append", default=[],
                    help="asset name pattern whose packages download on demand (start false)")
    ap.add_argument("--no-buildin", action="store_true", help="ship no package (empty BuildIn list)")
    args = ap.parse_args(argv)
    if not SAFE_PART.match(args.platform):
        sys.exit("build_packages: bad platform name")

    packages = []
    for art_arg in args.art:
        packages += collect_art(art_arg)
    for folder in args.songs:
        packages += collect_songs(folder)
    if not packages:
        sys.exit("build_packages: no assets found")
    seen = {}
    for p in packages:
        seen.setdefault(p.hash, p)
    packages = list(seen.values())
    manifest = build_manifest(packages)

    plat = os.path.join(args.out, args.platform)
    art = os.path.join(plat, "Art")
    os.makedirs(art, exist_ok=True)
    for old in os.listdir(art):  # only what an earlier run wrote
        if HEX_NAME.match(old) or old == "Config.json":
            os.remove(os.path.join(art, old))
    for p in packages:
        with open(os.path.join(art, p.hash), "wb") as f:
            f.write(p.bytes)
    config_bytes = json.dumps(manifest, ensure_ascii=False, indent=1).encode("utf-8")
    with open(os.path.join(art, "Config.json"), "wb") as f:
        f.write(config_bytes)

    def start(p):
        return not any(fnmatch.fnmatchcase(a.name, pat) for a in p.assets for pat in args.on_demand)

    assets = [{"HashName": hashlib.md5(config_bytes).hexdigest(), "LocalPath": "Art/Config.json", "start": True}]
    for p in sorted(packages, key=lambda p: p.hash):
        assets.append({"HashName": p.hash, "LocalPath": "Art/" + p.hash, "start": start(p)})
    version = {"Platfrom": args.platform, "Version": args.version, "Assets": assets}
    with open(os.path.join(plat, f"{args.platform}_VersionConfig.json"), "w", encoding="utf-8") as f:
        json.dump(version, f, indent=1)
    buildin = {} if args.no_buildin else {a["HashName"]: a["LocalPath"] for a in assets}
    with open(os.path.join(plat, f"{args.platform}_BuildIn.json"), "w", encoding="utf-8") as f:
        json.dump(buildin, f, indent=1)
    print(f"build_packages: {len(packages)} packages, {len(manifest)} manifest entries -> {plat}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
