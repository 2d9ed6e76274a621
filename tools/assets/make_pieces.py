#!/usr/bin/env python3
"""Writes the scene pieces of the drag-and-drop games to assets/pieces/<key>.json.

UI pieces (canvas pixels, a zone about 260 x 260), whose children the zone views look up by name:
  <id>_fp    (Feed, animals)   FlipLeft/Full (the food), Full/Shadow and Full/Solved (the animal over it)
  <id>_hp    (Houses, dinosaurs) FlipLeft/House (its house), House/Solved (the dinosaur at the door)
  <id>_halfp (Halves, all)     Shadow, Full (the whole picture), Half_L, Half_R (meeting at the picture's cut)
Only pictures listed in assets/pictures/index.json are named. Deterministic: the same input gives
the same bytes.

    python3 tools/assets/make_pieces.py [--check]
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
PIECES = ASSETS / "pieces"

# The catalog's food and house of each animal (content/GameElementProviders.cpp holds the same rows).
DINOSAURS = [
    ("food_1", "h1"), ("food_10", "h3"), ("food_5", "h2"), ("food_10", "h2"), ("food_12", "h1"), ("food_1", "h2"),
    ("food_4", "h2"), ("food_4", "h2"), ("food_1", "h2"), ("food_1", "h2"), ("food_5", "h2"), ("food_3", "h2"),
]
AFRICA_FOODS = ["food_10", "food_11", "food_1", "food_5", "food_5", "food_5",
                "food_1", "food_9", "food_6", "food_1", "food_10", "food_1"]
FARM_FOODS = ["food_2", "food_8", "food_2", "food_1", "food_1", "food_2",
              "food_7", "food_1", "food_1", "food_2", "food_2", "food_1"]

ZONE = 260  # canvas pixels across a zone at the 1280x800 reference
PICTURE = 320  # the pictures' square, as tools/pictures makes them


def elements():
    """(id, food or None, house or None, left half, right half) in catalog order."""
    rows = []
    for i, (food, house) in enumerate(DINOSAURS, 1):
        rows.append((f"d{i}", food, house))
    for i, food in enumerate(AFRICA_FOODS, 1):
        rows.append((f"africa_{i}", food, None))
    for i, food in enumerate(FARM_FOODS, 1):
        rows.append((f"farm_{i}", food, None))
    for i in range(10):
        rows.append((f"digit_{i}", None, None))
    for i in range(1, 11):
        rows.append((f"shape_{i}", None, None))
    out = []
    for element, food, house in rows:
        halves = "shape_0" if element == "shape_10" else element
        out.append((element, food, house, f"{halves}_half_l", f"{halves}_half_r"))
    return out


def ui(name, image=None, size=None, anchor=(0.5, 0.5), pivot=(0.5, 0.5), at=(0, 0), children=None):
    """A UI node; without a size it is stretched over its parent."""
    box = {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
           "sizeDelta": [0, 0]}
    if size is not None:
        box = {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
               "anchoredPosition": list(at), "sizeDelta": list(size)}
    if image:
        box["image"] = image
    node = {"name": name, "ui": box}
    if children:
        node["children"] = children
    return node


# Every picture is centred across its zone, so mirroring each image in place (a negative scale
# on the "FlipLeft" node) mirrors the whole composition. "FlipLeft": the artwork as drawn suits
# a zone on the left of the screen; the zone presenters mirror it for the right.
def feed_piece(element, food):
    food_size, animal_size, overlap = 110, 180, 56
    # "Solved" (and the silhouette made from it) stands over the food, its feet in the bowl.
    animal = dict(size=(animal_size, animal_size), anchor=(0.5, 0), pivot=(0.5, 1), at=(0, overlap))
    full = ui("Full", food, size=(food_size, food_size), anchor=(0.5, 1), pivot=(0.5, 1), at=(0, -6), children=[
        ui("Shadow", element, **animal),
        ui("Solved", element, **animal),
    ])
    return ui(f"{element}_fp", children=[ui("FlipLeft", children=[full])])


def house_piece(element, house):
    dinosaur = ui("Solved", element, size=(130, 130), anchor=(0.5, 1), pivot=(0.5, 1), at=(0, 4))
    home = ui("House", house, size=(ZONE - 20, ZONE - 20), children=[dinosaur])
    return ui(f"{element}_hp", children=[ui("FlipLeft", children=[home])])


def halves_piece(element, left, right, cut):
    """cut: the seam's column on the PICTURE-wide picture (index.json), where the halves meet."""
    side = ZONE - 20
    whole = dict(size=(side, side))
    left_width = side * cut / PICTURE
    seam = (left_width - side / 2, 0)
    return ui(f"{element}_halfp", children=[
        ui("Shadow", element, **whole),
        ui("Full", element, **whole),
        # Side by side on the seam, the halves cover exactly the whole picture.
        ui("Half_L", left, size=(left_width, side), pivot=(1, 0.5), at=seam),
        ui("Half_R", right, size=(side - left_width, side), pivot=(0, 0.5), at=seam),
    ])


def pieces(cuts):
    result = {}
    for element, food, house, left, right in elements():
        if food:
            result[f"{element}_fp"] = feed_piece(element, food)
        if house:
            result[f"{element}_hp"] = house_piece(element, house)
        # Pictures made before cuts were recorded split in the middle.
        result[f"{element}_halfp"] = halves_piece(element, left, right, cuts.get(element, PICTURE // 2))
    return result


def named_sprites(node):
    names = [node["sprite"]] if "sprite" in node else []
    if "image" in node.get("ui", {}):
        names.append(node["ui"]["image"])
    for child in node.get("children", []):
        names += named_sprites(child)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only report files that would change")
    args = parser.parse_args()

    index = json.loads((ASSETS / "pictures" / "index.json").read_text(encoding="utf-8"))
    pictures = {p["key"] for p in index["pictures"]}
    cuts = {p["key"]: p["cut"] for p in index["pictures"] if "cut" in p}

    made = pieces(cuts)
    missing = sorted({s for piece in made.values() for s in named_sprites(piece)} - pictures)
    if missing:
        sys.exit(f"make_pieces: no picture for {', '.join(missing)} in assets/pictures/index.json")

    stale = []
    for key in sorted(made):
        text = json.dumps(made[key], indent=1) + "\n"
        path = PIECES / f"{key}.json"
        if path.exists() and path.read_text(encoding="utf-8") == text:
            continue
        stale.append(path)
        if not args.check:
            PIECES.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
    if args.check:
        for path in stale:
            print(f"out of date: {path.relative_to(ROOT)}")
        sys.exit(1 if stale else 0)
    print(f"make_pieces: {len(made)} pieces, {len(stale)} written")


if __name__ == "__main__":
    main()
