#!/usr/bin/env python3
"""Writes the scene pieces of the drag-and-drop games to assets/pieces/<key>.json.

For each animal element: <id>_fp (Feed: its food), and for the dinosaurs <id>_hp (Houses: its
house); for every element <id>_halfp (Halves: the two half pictures side by side). Only pictures
listed in assets/pictures/index.json are named. Deterministic: the same input gives the same bytes.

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

ZONE = 2.5          # world units across a zone
PLATE_PICTURE = "plate"  # drawn under the food when the picture exists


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


def sprite_node(name, sprite, size, position=(0, 0), order=1):
    return {"name": name, "sprite": sprite, "position": list(position), "size": list(size), "sortingOrder": order}


def feed_piece(element, food, pictures):
    children = []
    if PLATE_PICTURE in pictures:
        children.append(sprite_node("Plate", PLATE_PICTURE, (ZONE, ZONE * 0.5), (0, -0.5), 1))
        children.append(sprite_node("Food", food, (ZONE * 0.6, ZONE * 0.6), (0, 0.1), 2))
    else:
        children.append(sprite_node("Food", food, (ZONE, ZONE), (0, 0), 2))
    return {"name": f"{element}_fp", "children": children}


def house_piece(element, house):
    return {"name": f"{element}_hp", "children": [sprite_node("House", house, (ZONE, ZONE))]}


def halves_piece(element, left, right):
    half = ZONE / 2
    return {"name": f"{element}_halfp", "children": [
        sprite_node("Left", left, (half, ZONE), (-half / 2, 0)),
        sprite_node("Right", right, (half, ZONE), (half / 2, 0)),
    ]}


def pieces(pictures):
    result = {}
    for element, food, house, left, right in elements():
        if food:
            result[f"{element}_fp"] = feed_piece(element, food, pictures)
        if house:
            result[f"{element}_hp"] = house_piece(element, house)
        result[f"{element}_halfp"] = halves_piece(element, left, right)
    return result


def named_sprites(node):
    names = [node["sprite"]] if "sprite" in node else []
    for child in node.get("children", []):
        names += named_sprites(child)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only report files that would change")
    args = parser.parse_args()

    index = json.loads((ASSETS / "pictures" / "index.json").read_text(encoding="utf-8"))
    pictures = {p["key"] for p in index["pictures"]}

    made = pieces(pictures)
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
