#!/usr/bin/env python3
"""Writes the maze levels, assets/mazes/<id with '_' for ' '>.json, for both themes and shapes.

Every level is made from a random generator seeded by its id, and numbers are rounded to
millimetres, so a re-run writes the same bytes. World units, y up, origin at the maze's centre;
the maze fits in 12 x 9 so a 4:3 screen shows it whole with a camera of size 5.

    Rect   a grid maze: spawn in the left column, finish in the right column.
    Circle rings and sectors around a round middle: spawn in the outer ring (the rim), finish in
           the middle, where the chest waits.

Difficulty comes from the grid and from how much of it the solution path covers: a long path
over most cells leaves few dead ends (n = 1 is a corridor with a bend or two), a shorter one
leaves room for side branches. Walls are boxes of WALL thickness around their from-to line.

    python3 tools/maze/generate.py [--check]

Sections: settings and themes; graph search (the long solution path, side branches); shapes
(rect_maze, circle_maze: walls and the solution polyline); dressing (bubbles, decorations);
make_level and main. "layout" and "deadEnds" in a file are for people; the game ignores them.
"""
import argparse
import hashlib
import json
import math
import random
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "mazes"
PICTURES = ROOT / "assets" / "pictures"

FORMAT = 1
LEVELS = 10
WALL = 0.15
CORRIDOR = 1.4  # clear width between wall faces: a finger and the character
PLAYER_RADIUS = 0.4
BUBBLE_RADIUS = 0.35
MAX_W, MAX_H = 12.0, 9.0
SCREEN_HALF_W, SCREEN_HALF_H = 8.0, 5.0  # 16:10 with a camera of size 5

# Rect: (cols, rows) and the share of the cells the solution path should cover.
RECT_LEVELS = [(3, 2, 0.67), (4, 2, 0.75), (4, 3, 0.75), (5, 3, 0.7), (5, 4, 0.65),
               (6, 4, 0.6), (7, 4, 0.55), (6, 5, 0.55), (7, 5, 0.5), (7, 5, 0.45)]
# Circle: sectors of the inner and the outer ring, and the path's share. Two rings is all
# 4.5 units of radius hold with 1.4-wide corridors around a middle of radius 1.05.
CIRCLE_LEVELS = [(3, 6, 0.6), (3, 6, 0.5), (3, 7, 0.55), (4, 8, 0.55), (4, 8, 0.45),
                 (4, 9, 0.5), (4, 9, 0.4), (4, 10, 0.45), (4, 10, 0.4), (4, 10, 0.35)]
CIRCLE_MIDDLE = 1.05  # clear radius of the middle

THEMES = {
    "Water": {
        "backgroundColors": ["#BDE6F4", "#A9DCEF", "#CBEEF6", "#B5E3E6"],
        "wallColor": "#2F6E9B",
        "sparks": "#FFF3A6",
        # (picture, size in world units); seaweed twice so the floor reads as sea bed.
        "decorations": [("deco_seaweed", 1.3), ("deco_coral", 1.1), ("deco_shell", 0.8), ("deco_stone", 0.9),
                        ("deco_starfish", 0.8), ("deco_seaweed", 1.0)],
    },
    "Forest": {
        "backgroundColors": ["#DDF1C9", "#CDE8B4", "#E6F3D3", "#D3EBBE"],
        "wallColor": "#7A5230",
        "sparks": "#FFD23F",
        # one hedgehog among the plants; more animals would look like characters to chase.
        "decorations": [("deco_tree", 1.5), ("deco_pine", 1.4), ("deco_bush", 1.0), ("deco_flower", 0.8),
                        ("deco_tulip", 0.8), ("deco_mushroom", 0.9), ("forest_char_hedgehog", 0.9)],
    },
}


def level_id(theme, shape, n):
    return f"MazeLevel - {theme} {shape} {n}"


def file_name(lid):
    return lid.replace(" ", "_") + ".json"


def seeded(lid):
    return random.Random(int.from_bytes(hashlib.sha256(lid.encode("utf-8")).digest()[:8], "big"))


def r3(v):
    v = round(v, 3)
    return 0.0 if v == 0 else v


def pt(p):
    return [r3(p[0]), r3(p[1])]


def picture_size(key):
    # The PNG header holds width and height; pictures are drawn at 100 pixels per unit.
    index = json.loads((PICTURES / "index.json").read_text(encoding="utf-8"))
    for picture in index["pictures"]:
        if picture["key"] == key:
            head = (PICTURES / picture["file"]).read_bytes()[:24]
            w, h = struct.unpack(">II", head[16:24])
            return w / 100.0, h / 100.0
    sys.exit(f"generate: no picture '{key}' in assets/pictures/index.json")


# ---------------------------------------------------------------- graph search

def long_path(neighbours, start, is_goal, target, rng, budget=60000):
    """A simple path from start to a goal cell with about `target` cells, by randomized DFS."""
    best = None
    path, seen = [start], {start}
    stack = [iter(rng.sample(neighbours[start], len(neighbours[start])))]
    steps = 0
    while stack and steps < budget:
        steps += 1
        nxt = next(stack[-1], None)
        if nxt is None:
            stack.pop()
            seen.discard(path.pop())
            continue
        if nxt in seen:
            continue
        path.append(nxt)
        seen.add(nxt)
        if is_goal(nxt):
            score = abs(len(path) - target)
            if best is None or score < best[0]:
                best = (score, list(path))
                if score == 0:
                    break
            seen.discard(path.pop())  # the goal ends the path
            continue
        stack.append(iter(rng.sample(neighbours[nxt], len(neighbours[nxt]))))
    return best[1]


def grow_branches(neighbours, path, rng):
    """Joins every cell off the path to the tree by long random walks: few, long dead ends."""
    links = {frozenset(p) for p in zip(path, path[1:])}
    done = set(path)
    goal = path[-1]
    cells = sorted(neighbours)
    while len(done) < len(cells):
        roots = [c for c in cells if c in done and c != goal and any(m not in done for m in neighbours[c])]
        cur = rng.choice(roots)
        while True:
            free = [m for m in neighbours[cur] if m not in done]
            if not free:
                break
            nxt = rng.choice(free)
            links.add(frozenset((cur, nxt)))
            done.add(nxt)
            cur = nxt
    return links


def dead_ends(neighbours, links, path):
    degree = {c: 0 for c in neighbours}
    for link in links:
        for c in link:
            degree[c] += 1
    return sum(1 for c, d in degree.items() if d == 1 and c not in (path[0], path[-1]))


# ---------------------------------------------------------------- shapes

def rect_maze(n, rng):
    cols, rows, share = RECT_LEVELS[n - 1]
    cell = math.floor(min(MAX_W / cols, (MAX_H - WALL) / rows, 2.0) * 1000) / 1000
    assert cell - WALL >= CORRIDOR, "corridors too narrow"
    x0, y0 = -cols * cell / 2, -rows * cell / 2
    centre = lambda c: (x0 + (c[0] + 0.5) * cell, y0 + (c[1] + 0.5) * cell)

    neighbours = {}
    for i in range(cols):
        for j in range(rows):
            neighbours[(i, j)] = [(i + di, j + dj) for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))
                                  if 0 <= i + di < cols and 0 <= j + dj < rows]
    total = cols * rows
    target = max(cols, min(total - 2, round(total * share)))
    spawn = (0, rng.randrange(rows))
    path = long_path(neighbours, spawn, lambda c: c[0] == cols - 1, target, rng)
    links = grow_branches(neighbours, path, rng)

    walls = []
    half = WALL / 2
    # Horizontal lines, merged into runs; the runs reach half a wall past their ends to close corners.
    for j in range(rows + 1):
        run = None
        for i in range(cols + 1):
            closed = i < cols and (j in (0, rows) or frozenset(((i, j - 1), (i, j))) not in links)
            if closed and run is None:
                run = i
            if not closed and run is not None:
                y = y0 + j * cell
                walls.append(((x0 + run * cell - half, y), (x0 + i * cell + half, y)))
                run = None
    for i in range(cols + 1):
        run = None
        for j in range(rows + 1):
            closed = j < rows and (i in (0, cols) or frozenset(((i - 1, j), (i, j))) not in links)
            if closed and run is None:
                run = j
            if not closed and run is not None:
                x = x0 + i * cell
                walls.append(((x, y0 + run * cell - half), (x, y0 + j * cell + half)))
                run = None

    points = [centre(c) for c in path]
    off = [centre(c) for c in sorted(neighbours) if c not in set(path)]
    bounds = ((x0 - half, y0 - half), (-x0 + half, -y0 + half))
    return {
        "walls": walls, "solution": points, "offPath": off, "bounds": bounds, "radius": 0.0,
        "finish": (centre(path[-1]), 0.6), "layout": {"cols": cols, "rows": rows},
        "deadEnds": dead_ends(neighbours, links, path),
    }


def arc_points(radius, a, b, step=math.radians(8)):
    count = max(1, math.ceil(abs(b - a) / step))
    return [(radius * math.cos(a + (b - a) * k / count), radius * math.sin(a + (b - a) * k / count))
            for k in range(1, count + 1)]


def circle_maze(n, rng):
    s1, s2, share = CIRCLE_LEVELS[n - 1]
    half = WALL / 2
    rb = [CIRCLE_MIDDLE + half]  # centre lines of the circular walls, inside out
    for _ in range(2):
        rb.append(rb[-1] + WALL + CORRIDOR)
    rm = [0.0, (rb[0] + rb[1]) / 2, (rb[1] + rb[2]) / 2]  # middle radius of each ring
    sectors = [1, s1, s2]
    turn = rng.uniform(0, 2 * math.pi)
    tau = 2 * math.pi

    def span(cell):
        ring, k = cell
        if ring == 0:
            return 0.0, tau
        a = turn + tau * k / sectors[ring]
        return a, a + tau / sectors[ring]

    def overlap(inner, outer):
        # The shared arc of two cells of neighbouring rings, as (start, end) with the outer's frame.
        a2, b2 = span(outer)
        if inner[0] == 0:
            return a2, b2
        a1, b1 = span(inner)
        best = None
        for shift in (-tau, 0.0, tau):
            lo, hi = max(a1 + shift, a2), min(b1 + shift, b2)
            if hi - lo > 1e-9 and (best is None or hi - lo > best[1] - best[0]):
                best = (lo, hi)
        return best

    cells = [(0, 0)] + [(r, k) for r in (1, 2) for k in range(sectors[r])]
    neighbours = {c: [] for c in cells}
    portals = {}
    for r in (1, 2):
        for k in range(sectors[r]):
            a, b = (r, k), (r, (k + 1) % sectors[r])
            neighbours[a].append(b)
            neighbours[b].append(a)
            portals[frozenset((a, b))] = ("side", span(a)[1])
            for inner in [c for c in cells if c[0] == r - 1]:
                shared = overlap(inner, (r, k))
                if shared is None:
                    continue
                chord = 2 * rb[r - 1] * math.sin((shared[1] - shared[0]) / 2)
                if chord - WALL >= CORRIDOR:
                    neighbours[inner].append((r, k))
                    neighbours[(r, k)].append(inner)
                    portals[frozenset((inner, (r, k)))] = ("ring", (shared[0] + shared[1]) / 2)
    for c in cells:
        neighbours[c].sort()

    total = len(cells)
    target = max(4, min(total - 2, round(total * share)))
    spawn = (2, rng.randrange(s2))
    path = long_path(neighbours, spawn, lambda c: c == (0, 0), target, rng)
    links = grow_branches(neighbours, path, rng)

    # Circular walls: each boundary circle is cut at every sector line of both rings it parts.
    walls = []
    for r in range(3):
        inner_ring, outer_ring = r, r + 1
        cuts = set()
        for ring in (inner_ring, outer_ring):
            if 1 <= ring <= 2:
                cuts.update(round((tau * k / sectors[ring]) % tau, 9) for k in range(sectors[ring]))
        cuts = sorted(cuts) or [0.0]
        pieces = []
        for idx, lo in enumerate(cuts):
            hi = cuts[idx + 1] if idx + 1 < len(cuts) else cuts[0] + tau
            mid = turn + (lo + hi) / 2
            closed = True
            if outer_ring <= 2:
                o = (outer_ring, int(((mid - turn) % tau) / (tau / sectors[outer_ring])))
                i = (0, 0) if inner_ring == 0 else (inner_ring, int(((mid - turn) % tau) / (tau / sectors[inner_ring])))
                closed = frozenset((i, o)) not in links
            pieces.append((turn + lo, turn + hi, closed))
        # Join closed pieces into runs; a run round the whole circle has no ends.
        if all(p[2] for p in pieces):
            runs = [(pieces[0][0], pieces[0][0] + tau, False)]
        else:
            first_open = next(i for i, p in enumerate(pieces) if not p[2])
            order = pieces[first_open + 1:] + [(a + tau, b + tau, c) for a, b, c in pieces[:first_open + 1]]
            runs, start, end = [], None, None
            for a, b, closed in order:
                if closed:
                    start = a if start is None else start
                    end = b
                elif start is not None:
                    runs.append((start, end, True))
                    start = None
            if start is not None:
                runs.append((start, end, True))
        radius = rb[r]
        for a, b, has_ends in runs:
            count = max(2, math.ceil((b - a) * radius / 0.5))
            step = (b - a) / count
            joint = half * math.tan(step / 2) + 0.005  # closes the outer gap where two chords meet
            for k in range(count):
                p = (radius * math.cos(a + step * k), radius * math.sin(a + step * k))
                q = (radius * math.cos(a + step * (k + 1)), radius * math.sin(a + step * (k + 1)))
                d = (q[0] - p[0], q[1] - p[1])
                length = math.hypot(*d)
                u = (d[0] / length, d[1] / length)
                e0 = half if has_ends and k == 0 else joint
                e1 = half if has_ends and k == count - 1 else joint
                walls.append(((p[0] - u[0] * e0, p[1] - u[1] * e0), (q[0] + u[0] * e1, q[1] + u[1] * e1)))
    # Radial walls between cells of one ring.
    for r in (1, 2):
        for k in range(sectors[r]):
            a, b = (r, k), (r, (k + 1) % sectors[r])
            if frozenset((a, b)) in links:
                continue
            ang = span(a)[1]
            walls.append(((rb[r - 1] * math.cos(ang), rb[r - 1] * math.sin(ang)),
                          (rb[r] * math.cos(ang), rb[r] * math.sin(ang))))

    # The solution: along each ring's middle, radially through the openings, into the middle.
    def mid_angle(cell):
        a, b = span(cell)
        return (a + b) / 2

    def in_cell(cell, angle):
        # The angle within the cell's own span; a hair of slack keeps a boundary on the near side.
        a, _ = span(cell)
        return a - 1e-7 + (angle - a + 1e-7) % tau

    cur = path[0]
    angle = mid_angle(cur)
    points = [(rm[2] * math.cos(angle), rm[2] * math.sin(angle))]
    for nxt in path[1:]:
        kind, at = portals[frozenset((cur, nxt))]
        angle = in_cell(cur, angle)
        if kind == "side":
            target_angle = in_cell(cur, at)
            # The side shared with the next cell is at one end of the span; go round to it and beyond.
            a, b = span(cur)
            if abs(target_angle - b) > 1e-6:
                target_angle = a
            points += arc_points(rm[cur[0]], angle, target_angle)
            angle = target_angle
        else:
            target_angle = in_cell(cur, at) if cur[0] else at
            if cur[0]:
                points += arc_points(rm[cur[0]], angle, target_angle)
            angle = target_angle
            if nxt[0] == 0:
                points.append((0.0, 0.0))
            else:
                points.append((rm[nxt[0]] * math.cos(angle), rm[nxt[0]] * math.sin(angle)))
        cur = nxt
    if cur != (0, 0):
        raise AssertionError("the path must end in the middle")

    off = []
    for c in cells:
        if c not in set(path):
            ang = mid_angle(c)
            off.append((rm[c[0]] * math.cos(ang), rm[c[0]] * math.sin(ang)))
    outer = rb[2] + half
    return {
        "walls": walls, "solution": dedupe(points), "offPath": off, "bounds": ((-outer, -outer), (outer, outer)),
        "radius": outer, "finish": ((0.0, 0.0), 0.7), "layout": {"sectors": [s1, s2]},
        "deadEnds": dead_ends(neighbours, links, path),
    }


def dedupe(points):
    out = []
    for p in points:
        if not out or math.dist(out[-1], p) > 1e-6:
            out.append(p)
    return out


# ---------------------------------------------------------------- dressing

def along(points, distance):
    for p, q in zip(points, points[1:]):
        d = math.dist(p, q)
        if distance <= d:
            t = distance / d if d else 0
            return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)
        distance -= d
    return points[-1]


def bubbles(maze, n, rng):
    points = maze["solution"]
    length = sum(math.dist(p, q) for p, q in zip(points, points[1:]))
    on_count = 3 + (n - 1) // 3
    # Evenly along the path, clear of the spawn and of the finish.
    start, end = 1.2, length - 1.2
    on = [along(points, start + (end - start) * (k + 0.5) / on_count) for k in range(on_count)]
    off_count = min(len(maze["offPath"]), 2 + (n - 1) // 2)
    off = rng.sample(maze["offPath"], off_count)
    return ([{"position": pt(p), "radius": BUBBLE_RADIUS, "onPath": True} for p in on] +
            [{"position": pt(p), "radius": BUBBLE_RADIUS, "onPath": False} for p in sorted(off)])


def decorations(theme, maze, rng):
    (minx, miny), (maxx, maxy) = maze["bounds"]
    radius = maze["radius"]
    choices = THEMES[theme]["decorations"]
    placed = []
    for _ in range(400):
        if len(placed) >= 8:
            break
        key, size = rng.choice(choices)
        size *= rng.uniform(0.85, 1.1)
        x = rng.uniform(-SCREEN_HALF_W + size / 2, SCREEN_HALF_W - size / 2)
        y = rng.uniform(-SCREEN_HALF_H + size / 2, SCREEN_HALF_H - size / 2)
        # Only on the bare floor around the maze, never over a corridor.
        if radius > 0:
            if math.hypot(x, y) < radius + size / 2 + 0.1:
                continue
        elif minx - size / 2 - 0.1 < x < maxx + size / 2 + 0.1 and miny - size / 2 - 0.1 < y < maxy + size / 2 + 0.1:
            continue
        if any(math.dist((x, y), p["at"]) < (size + p["size"]) / 2 for p in placed):
            continue
        # The top-left corner holds the home button on every screen shape.
        if x - size / 2 < -SCREEN_HALF_W + 2.2 and y + size / 2 > SCREEN_HALF_H - 2.2:
            continue
        placed.append({"key": key, "size": size, "at": (x, y)})
    out = []
    for k, p in enumerate(placed):
        w, h = picture_size(p["key"])
        out.append({"picture": p["key"], "position": pt(p["at"]), "scale": r3(p["size"] / max(w, h)),
                    "rotation": r3(rng.uniform(-15, 15)), "sortingOrder": -2 + k % 2})
    return out


def make_level(theme, shape, n):
    lid = level_id(theme, shape, n)
    rng = seeded(lid)
    maze = rect_maze(n, rng) if shape == "Rect" else circle_maze(n, rng)
    style = THEMES[theme]
    chest_w, _ = picture_size("chest_closed")
    finish, finish_radius = maze["finish"]
    level = {
        "format": FORMAT,
        "id": lid,
        "theme": theme,
        "shape": shape,
        "n": n,
        "layout": maze["layout"],
        "deadEnds": maze["deadEnds"],
        "bounds": {"min": pt(maze["bounds"][0]), "max": pt(maze["bounds"][1])},
        "radius": r3(maze["radius"]),
        "playerRadius": PLAYER_RADIUS,
        "spawn": pt(maze["solution"][0]),
        "finish": {"center": pt(finish), "radius": finish_radius},
        "walls": [{"from": pt(a), "to": pt(b), "thickness": WALL} for a, b in maze["walls"]],
        "wallColor": style["wallColor"],
        "bubbles": bubbles(maze, n, rng),
        "decorations": decorations(theme, maze, rng),
        "chest": {"position": pt(finish), "scale": r3(1.1 / chest_w), "closed": "chest_closed",
                  "opened": "chest_open", "sparks": {"count": 30 + 3 * n, "color": style["sparks"]}},
        "backgroundColors": style["backgroundColors"],
        "solution": [pt(p) for p in maze["solution"]],
    }
    return lid, json.dumps(level, sort_keys=True, indent=1) + "\n"


def all_levels():
    for theme in THEMES:
        for shape in ("Rect", "Circle"):
            for n in range(1, LEVELS + 1):
                yield make_level(theme, shape, n)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="exit 1 when a level file is out of date")
    args = parser.parse_args()

    wanted = {}
    for lid, text in all_levels():
        wanted[file_name(lid)] = text
    present = {p.name for p in OUT.glob("*.json")} if OUT.is_dir() else set()
    stale = sorted(name for name, text in wanted.items()
                   if not (OUT / name).is_file() or (OUT / name).read_text(encoding="utf-8") != text)
    extra = sorted(present - set(wanted))
    if args.check:
        for name in stale + extra:
            print(f"out of date: assets/mazes/{name}")
        sys.exit(1 if stale or extra else 0)
    OUT.mkdir(parents=True, exist_ok=True)
    for name in stale:
        (OUT / name).write_text(wanted[name], encoding="utf-8")
    for name in extra:
        (OUT / name).unlink()
    print(f"generate: {len(wanted)} levels, {len(stale)} written, {len(extra)} removed")


if __name__ == "__main__":
    main()
