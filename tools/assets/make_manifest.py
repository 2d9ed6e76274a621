#!/usr/bin/env python3
"""Writes assets/manifest.json, the one list the asset store reads, from
assets/pictures/index.json (sprites), every assets/pieces/*.json (scene pieces) and every
assets/mazes/*.json (maze levels: data files keyed by the id inside them, filed under "mazes").

Entries are sorted by type, then by key in natural order (d2 before d10), so the same folders
always give the same bytes; a re-run rewrites nothing that is up to date.

    python3 tools/assets/make_manifest.py [--check]
"""
import argparse
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
MANIFEST = ASSETS / "manifest.json"
PPU = 100


def natural_key(text):
    # Tagged tokens keep numbers and words comparable in any mix.
    return [(0, int(t), "") if t.isdigit() else (1, 0, t) for t in re.findall(r"\d+|\D+", text)]


def picture_entries(problems):
    index_path = ASSETS / "pictures" / "index.json"
    index = json.loads(index_path.read_text(encoding="utf-8"))
    entries = []
    for picture in index["pictures"]:
        key, file = picture["key"], picture["file"]
        if not (ASSETS / "pictures" / file).is_file():
            problems.append(f"picture '{key}': no file pictures/{file}")
            continue
        entries.append({"key": key, "type": "sprite", "file": f"pictures/{file}",
                        "labels": sorted(picture.get("labels", [])), "ppu": PPU})
    return entries


def piece_entries(problems):
    folder = ASSETS / "pieces"
    if not folder.is_dir():
        return []
    entries = []
    for path in folder.glob("*.json"):
        try:
            json.loads(path.read_text(encoding="utf-8"))
        except ValueError as e:
            problems.append(f"piece {path.name}: not JSON ({e})")
            continue
        entries.append({"key": path.stem, "type": "piece", "file": f"pieces/{path.name}", "labels": []})
    return entries


def maze_entries(problems):
    folder = ASSETS / "mazes"
    if not folder.is_dir():
        return []
    entries = []
    for path in folder.glob("*.json"):
        try:
            level = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as e:
            problems.append(f"maze {path.name}: not JSON ({e})")
            continue
        key = level.get("id") if isinstance(level, dict) else None
        if not isinstance(key, str) or not key:
            problems.append(f"maze {path.name}: no \"id\"")
            continue
        entries.append({"key": key, "type": "data", "file": f"mazes/{path.name}", "labels": ["mazes"]})
    return entries


def render(entries):
    # One entry a line: readable diffs, still plain JSON.
    lines = [json.dumps(e, separators=(", ", ": ")) for e in entries]
    return '{"version": 1, "assets": [\n' + ",\n".join(lines) + "\n]}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="exit 1 when the manifest is out of date")
    args = parser.parse_args()

    problems = []
    entries = picture_entries(problems) + piece_entries(problems) + maze_entries(problems)
    order = {"sprite": 0, "piece": 1, "data": 2}
    entries.sort(key=lambda e: (order[e["type"]], natural_key(e["key"]), e["key"]))
    seen = set()
    for e in entries:
        if e["key"] in seen:
            problems.append(f"key '{e['key']}' is used twice")
        seen.add(e["key"])
    if problems:
        sys.exit("make_manifest:\n  " + "\n  ".join(problems))

    text = render(entries)
    current = MANIFEST.read_text(encoding="utf-8") if MANIFEST.exists() else None
    if args.check:
        if current != text:
            print(f"out of date: {MANIFEST.relative_to(ROOT)}")
            sys.exit(1)
        return
    if current != text:
        MANIFEST.write_text(text, encoding="utf-8")
    print(f"make_manifest: {len(entries)} entries, {'unchanged' if current == text else 'written'}")


if __name__ == "__main__":
    main()
