#!/usr/bin/env python3
"""Checks assets/pictures/ against what the game looks up.

Fails loudly on: a missing key, a PNG the index doesn't list (or the other
way round), a picture over 320 px or not RGBA, a picture with an opaque pixel
within MARGIN px of its edge (a half's seam side excepted), halves that don't
put the full picture back together pixel for pixel, or halves cut so that one
keeps less than MIN_SHARE of the picture.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "assets", "pictures")
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
COMPARE = "/usr/bin/compare" if os.path.exists("/usr/bin/compare") else "compare"

MARGIN = 12        # build.py leaves 16; drawn in a tile, a picture never touches its edge
MIN_SHARE = 0.4    # of the opaque area, on each side of the halves' seam

ELEMENT_GROUPS = {
    "dinosaurs": [f"d{i}" for i in range(1, 13)],
    "africa": [f"africa_{i}" for i in range(1, 13)],
    "farm": [f"farm_{i}" for i in range(1, 13)],
    "digits": [f"digit_{i}" for i in range(10)],
    "shapes": [f"shape_{i}" for i in range(1, 11)],
}
OTHER_KEYS = ([f"food_{i}" for i in range(1, 13)] + ["h1", "h2", "h3"] +
              [f"balloon_{c}" for c in ("red", "blue", "green", "yellow")] +
              ["chest_closed", "chest_open", "bubble", "box", "parachute", "star"])


def half_prefix(key):
    # The game asks for the tenth shape's halves as shape_0.
    return "shape_0" if key == "shape_10" else key


def png_info(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    w, h, depth, ctype = struct.unpack(">IIBB", head[16:26])
    return w, h, depth, ctype


def opaque_box(path):
    """(left, top, right, bottom) margins of the pixels with any alpha, or None if none."""
    r = subprocess.run([CONVERT, path, "-alpha", "extract", "-threshold", "0",
                        "-format", "%@ %w %h", "info:"], capture_output=True, text=True, check=True)
    box, w, h = r.stdout.split()
    bw, rest = box.split("x")
    bh, x, y = (int(v) for v in rest.replace("-", "+-").split("+") if v)
    bw = int(bw)
    if bw == 0 or bh == 0:
        return None
    return x, y, int(w) - x - bw, int(h) - y - bh


def opaque_area(path):
    raw = subprocess.run([CONVERT, path, "-alpha", "extract", "-depth", "8", "gray:-"],
                         capture_output=True, check=True).stdout
    return sum(raw)


def main():
    errors = []
    with open(os.path.join(OUT, "index.json"), encoding="utf-8") as f:
        pictures = json.load(f)["pictures"]
    by_key = {p["key"]: p for p in pictures}
    if len(by_key) != len(pictures):
        errors.append("index.json has duplicate keys")

    on_disk = {fn for fn in os.listdir(OUT) if fn.endswith(".png")} - {"contact_sheet.png"}
    listed = {p["file"] for p in pictures}
    for fn in sorted(on_disk - listed):
        errors.append(f"{fn} is not in index.json")
    for fn in sorted(listed - on_disk):
        errors.append(f"index.json lists missing {fn}")

    required = list(OTHER_KEYS)
    for group, keys in ELEMENT_GROUPS.items():
        for k in keys:
            required += [k, half_prefix(k) + "_half_l", half_prefix(k) + "_half_r"]
            if k in by_key and group not in by_key[k]["labels"]:
                errors.append(f"{k} lacks label {group}")
    if "shape_10_half_l" in by_key or os.path.exists(os.path.join(OUT, "shape_10_half_l.png")):
        errors.append("shape_10 halves must be stored as shape_0_half_l/r")
    for label, least in (("sea_creatures", 5), ("forest_characters", 5)):
        n = sum(label in p["labels"] for p in pictures)
        if n < least:
            errors.append(f"only {n} pictures labelled {label}")
    for k in required:
        if k not in by_key:
            errors.append(f"missing key {k}")
    for p in pictures:
        if not p.get("name") or not p.get("source") or not p.get("labels"):
            errors.append(f"{p['key']}: name, source and labels must be set")

    large = {p["file"] for p in pictures if "large_of" in p}
    for group, keys in ELEMENT_GROUPS.items():
        for k in keys:
            if k + "_large" not in by_key:
                errors.append(f"missing key {k}_large (scratch draws it)")
    for fn in sorted(on_disk & listed):
        w, h, depth, ctype = png_info(os.path.join(OUT, fn))
        if max(w, h) > (640 if fn in large else 320) or depth != 8 or ctype != 6:
            errors.append(f"{fn}: {w}x{h} depth {depth} colour type {ctype}")

    for p in pictures:
        fn = p["file"]
        if fn not in on_disk:
            continue
        box = opaque_box(os.path.join(OUT, fn))
        if box is None:
            errors.append(f"{fn}: no opaque pixel")
            continue
        # A half is open on the side where it meets the other.
        sides = dict(zip(("left", "top", "right", "bottom"), box))
        sides.pop({"left": "right", "right": "left"}.get(p.get("side"), ""), None)
        near = [f"{side} {gap} px" for side, gap in sides.items() if gap < MARGIN]
        if near:
            errors.append(f"{fn}: opaque pixels near the edge ({', '.join(near)}; {MARGIN} px kept)")

    for keys in ELEMENT_GROUPS.values():
        for k in keys:
            pre = os.path.join(OUT, half_prefix(k))
            if not all(os.path.exists(pre + s) for s in ("_half_l.png", "_half_r.png")):
                continue
            left, right = opaque_area(pre + "_half_l.png"), opaque_area(pre + "_half_r.png")
            share = min(left, right) / max(1, left + right)
            if share < MIN_SHARE:
                errors.append(f"{k}: one half keeps only {share:.0%} of the picture")

    with tempfile.TemporaryDirectory() as tmp:
        joined = os.path.join(tmp, "joined.png")
        for keys in ELEMENT_GROUPS.values():
            for k in keys:
                pre = os.path.join(OUT, half_prefix(k))
                full = os.path.join(OUT, k + ".png")
                if not all(os.path.exists(x) for x in (full, pre + "_half_l.png", pre + "_half_r.png")):
                    continue
                subprocess.run([CONVERT, pre + "_half_l.png", pre + "_half_r.png",
                                "+append", joined], check=True)
                r = subprocess.run([COMPARE, "-metric", "AE", full, joined, "null:"],
                                   capture_output=True, text=True)
                if r.stderr.strip() != "0":
                    errors.append(f"{k}: halves differ from the full picture ({r.stderr.strip()} px)")

    for e in errors:
        print("picture check:", e, file=sys.stderr)
    if errors:
        sys.exit(1)
    print(f"picture check: {len(pictures)} pictures ok")


if __name__ == "__main__":
    main()
