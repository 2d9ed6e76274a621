#!/usr/bin/env python3
"""Frame-time distributions per game as a PNG, from the per-frame CSVs of --frame-times.

    python3 tools/bench/plot.py --frames DIR_OF_CSVS --out plot.png [--json bench.json]

One row a game: the histogram of frame_cpu_us (0-16 ms, the 8 ms goal in red, p50/p95/p99 marked),
frame_cpu_us over game time (median and worst per pixel column, the busiest window shaded), and the
histogram of update_us (0-1 ms, the 0.5 ms goal in red). Standard library only: a small PNG
encoder and a 5x7 pixel font live below.
"""
import argparse
import json
import struct
import zlib
from pathlib import Path

FRAME_GOAL_US, UPDATE_GOAL_US = 8000.0, 500.0

# 5x7 glyphs, one string of 7 rows of 5 pixels each ('#' on). Text is drawn in capitals.
GLYPHS = {
    " ": "..... ..... ..... ..... ..... ..... .....",
    "0": ".###. #...# #..## #.#.# ##..# #...# .###.",
    "1": "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    "2": ".###. #...# ....# ...#. ..#.. .#... #####",
    "3": "##### ...#. ..#.. ...#. ....# #...# .###.",
    "4": "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    "5": "##### #.... ####. ....# ....# #...# .###.",
    "6": "..##. .#... #.... ####. #...# #...# .###.",
    "7": "##### ....# ...#. ..#.. .#... .#... .#...",
    "8": ".###. #...# #...# .###. #...# #...# .###.",
    "9": ".###. #...# #...# .#### ....# ...#. .##..",
    "A": ".###. #...# #...# ##### #...# #...# #...#",
    "B": "####. #...# #...# ####. #...# #...# ####.",
    "C": ".###. #...# #.... #.... #.... #...# .###.",
    "D": "###.. #..#. #...# #...# #...# #..#. ###..",
    "E": "##### #.... #.... ####. #.... #.... #####",
    "F": "##### #.... #.... ####. #.... #.... #....",
    "G": ".###. #...# #.... #.### #...# #...# .####",
    "H": "#...# #...# #...# ##### #...# #...# #...#",
    "I": ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "J": "..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L": "#.... #.... #.... #.... #.... #.... #####",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N": "#...# #...# ##..# #.#.# #..## #...# #...#",
    "O": ".###. #...# #...# #...# #...# #...# .###.",
    "P": "####. #...# #...# ####. #.... #.... #....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "R": "####. #...# #...# ####. #.#.. #..#. #...#",
    "S": ".#### #.... #.... .###. ....# ....# ####.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#...# #...# #...# #...# #...# #...# .###.",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z": "##### ....# ...#. ..#.. .#... #.... #####",
    ".": "..... ..... ..... ..... ..... .##.. .##..",
    ",": "..... ..... ..... ..... .##.. ..#.. .#...",
    ":": "..... .##.. .##.. ..... .##.. .##.. .....",
    "-": "..... ..... ..... ##### ..... ..... .....",
    "_": "..... ..... ..... ..... ..... ..... #####",
    "/": "..... ....# ...#. ..#.. .#... #.... .....",
    "(": "...#. ..#.. .#... .#... .#... ..#.. ...#.",
    ")": ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",
    "%": "##... ##..# ...#. ..#.. .#... #..## ...##",
    "<": "...#. ..#.. .#... #.... .#... ..#.. ...#.",
    ">": ".#... ..#.. ...#. ....# ...#. ..#.. .#...",
    "=": "..... ..... ##### ..... ##### ..... .....",
    "+": "..... ..#.. ..#.. ##### ..#.. ..#.. .....",
    "|": "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
}
GLYPH_ROWS = {c: [row for row in g.split()] for c, g in GLYPHS.items()}

WHITE, BLACK, GREY, LIGHT = (255, 255, 255), (30, 30, 30), (150, 150, 150), (232, 232, 232)
RED, BLUE, PURPLE, GREEN = (215, 40, 40), (30, 80, 200), (140, 50, 160), (40, 140, 70)
SHADE, BAR, TRACE_MAX, TRACE_MED = (255, 236, 170), (110, 150, 215), (190, 205, 235), (40, 70, 160)


class Canvas:
    def __init__(self, width, height, color=WHITE):
        self.w, self.h = width, height
        self.px = bytearray(bytes(color) * (width * height))

    def rect(self, x, y, w, h, color):
        x0, y0, x1, y1 = max(0, int(x)), max(0, int(y)), min(self.w, int(x + w)), min(self.h, int(y + h))
        if x1 <= x0 or y1 <= y0:
            return
        line = bytes(color) * (x1 - x0)
        for yy in range(y0, y1):
            start = (yy * self.w + x0) * 3
            self.px[start:start + len(line)] = line

    def vline(self, x, y0, y1, color, dashed=False):
        for y in range(int(min(y0, y1)), int(max(y0, y1)) + 1):
            if not dashed or (y // 3) % 2 == 0:
                self.rect(x, y, 1, 1, color)

    def hline(self, x0, x1, y, color, dashed=False):
        for x in range(int(min(x0, x1)), int(max(x0, x1)) + 1):
            if not dashed or (x // 3) % 2 == 0:
                self.rect(x, y, 1, 1, color)

    def text(self, x, y, text, color=BLACK, scale=1):
        for ch in str(text).upper():
            rows = GLYPH_ROWS.get(ch, GLYPH_ROWS[" "])
            for r, row in enumerate(rows):
                for c, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + c * scale, y + r * scale, scale, scale, color)
            x += 6 * scale
        return x

    def png(self):
        raw = bytearray()
        stride = self.w * 3
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * stride:(y + 1) * stride]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def read_csv(path):
    times, frame, update = [], [], []
    with open(path) as f:
        header = f.readline().strip().split(",")
        ti, fi, ui = header.index("game_s"), header.index("frame_cpu_us"), header.index("update_us")
        for line in f:
            p = line.rstrip("\n").split(",")
            times.append(float(p[ti] or 0))
            frame.append(float(p[fi]))
            update.append(float(p[ui]))
    return times, frame, update


def pct(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(q * (len(s) - 1) + 0.5))] if s else 0.0


def histogram(c, x, y, w, h, values, top, goal, unit_div, ticks, unit):
    c.rect(x, y, w, h, LIGHT)
    bins = [0] * w
    for v in values:
        bins[min(w - 1, max(0, int(v / top * w)))] += 1
    peak = max(bins) or 1
    for i, n in enumerate(bins):
        if n:
            bh = max(1, int(h * (n / peak) ** 0.5))  # square root: the rare slow frames stay visible
            c.rect(x + i, y + h - bh, 1, bh, BAR)
    for q, color in ((0.5, GREY), (0.95, BLUE), (0.99, PURPLE)):
        v = pct(values, q)
        c.vline(x + min(w - 1, int(v / top * w)), y, y + h - 1, color)
    c.vline(x + int(goal / top * w), y, y + h - 1, RED, dashed=True)
    for t in ticks:
        tx = x + int(t / top * w)
        c.vline(tx, y + h, y + h + 2, BLACK)
        c.text(tx - 3, y + h + 4, f"{t / unit_div:g}")
    c.text(x + w - 6 * len(unit), y + h + 4, unit, GREY)
    over = sum(1 for v in values if v >= top)
    if over:
        c.text(x + w - 60, y + 2, f">{top / unit_div:g}:{over}", RED)


def trace(c, x, y, w, h, times, values, top, goal, window):
    c.rect(x, y, w, h, LIGHT)
    if not values:
        return
    t0, t1 = times[0], times[-1] if times[-1] > times[0] else times[0] + 1
    col = lambda t: x + min(w - 1, int((t - t0) / (t1 - t0) * (w - 1)))
    if window:
        a, b = col(window[0]), col(window[1])
        c.rect(a, y, max(1, b - a + 1), h, SHADE)
    columns = [[] for _ in range(w)]
    for t, v in zip(times, values):
        columns[col(t) - x].append(v)
    ypix = lambda v: y + h - 1 - min(h - 1, int(v / top * (h - 1)))
    for i, vs in enumerate(columns):
        if not vs:
            continue
        vs.sort()
        c.vline(x + i, ypix(vs[0]), ypix(vs[-1]), TRACE_MAX)
        c.rect(x + i, ypix(vs[len(vs) // 2]), 1, 2, TRACE_MED)
    c.hline(x, x + w - 1, ypix(goal), RED, dashed=True)
    c.text(x, y + h + 4, f"{t0:.0f} S")
    label = f"{t1:.0f} S GAME TIME"
    c.text(x + w - 6 * len(label), y + h + 4, label)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--frames", required=True, type=Path, help="folder of GAME.csv files")
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("--json", type=Path, help="the bench JSON, for the games' order and busiest windows")
    args = ap.parse_args()
    games, info = [], {}
    if args.json and args.json.exists():
        info = json.loads(args.json.read_text()).get("games", {})
        games = [g for g in info if (args.frames / f"{g}.csv").exists()]
    games += sorted(p.stem for p in args.frames.glob("*.csv") if p.stem not in games)

    row_h, top_h, left = 120, 70, 110
    hist_w, trace_w, upd_w, gap = 480, 460, 300, 24
    width = left + hist_w + trace_w + upd_w + 3 * gap + 10
    c = Canvas(width, top_h + row_h * max(1, len(games)) + 10)
    c.text(10, 10, "TUMBLEDEW FRAME TIMES, 1280X800, SOFTWARE RENDERER", BLACK, 2)
    x = c.text(10, 34, "BARS: FRAMES (ROOT SCALE)  ", BLACK)
    x = c.text(x, 34, "| P50 ", GREY)
    x = c.text(x, 34, "| P95 ", BLUE)
    x = c.text(x, 34, "| P99 ", PURPLE)
    x = c.text(x, 34, "-- GOAL ", RED)
    c.text(x, 34, "  SHADED: BUSIEST 2 S   LEFT: WHOLE-RUN P95", (160, 120, 0))
    hx, tx, ux = left, left + hist_w + gap, left + hist_w + trace_w + 2 * gap
    # One frame-time scale for every row, wide enough for the worst p99 (16 ms at least, 64 at most).
    worst = max((pct(read_csv(args.frames / f"{g}.csv")[1], 0.99) for g in games), default=0)
    top = min(64000.0, max(16000.0, 8000.0 * -(-worst // 8000)))
    ticks = tuple(t for t in range(0, int(top), int(top // 4)))
    c.text(hx, 50, f"FRAME_CPU_US, 0-{top / 1000:g} MS")
    c.text(tx, 50, f"FRAME_CPU_US OVER THE RUN (0-{top / 1000:g} MS)")
    c.text(ux, 50, "UPDATE_US, 0-1 MS")
    for r, game in enumerate(games):
        times, frame, update = read_csv(args.frames / f"{game}.csv")
        y = top_h + r * row_h + 8
        ph = row_h - 40
        c.text(10, y + 4, game, BLACK, 2)
        p95 = pct(frame, 0.95)
        c.text(10, y + 28, f"P95 {p95 / 1000:.2f} MS", RED if p95 > FRAME_GOAL_US else GREEN)
        u95 = pct(update, 0.95)
        c.text(10, y + 40, f"UPD {u95 / 1000:.2f} MS", RED if u95 > UPDATE_GOAL_US else GREEN)
        c.text(10, y + 52, f"{len(frame)} FR", GREY)
        histogram(c, hx, y, hist_w, ph, frame, top, FRAME_GOAL_US, 1000.0, ticks, "MS")
        window = None
        busiest = info.get(game, {}).get("busiest", {}).get("frame_cpu_us")
        if busiest:
            window = (busiest["from_s"], busiest["to_s"])
        trace(c, tx, y, trace_w, ph, times, frame, top, FRAME_GOAL_US, window)
        histogram(c, ux, y, upd_w, ph, update, 1000.0, UPDATE_GOAL_US, 1000.0, (0, 250, 500, 750), "MS")
        c.text(hx + 4, y + 2, f"P50 {pct(frame, .5) / 1000:.2f}  P95 {p95 / 1000:.2f}  P99 {pct(frame, .99) / 1000:.2f}  "
               f"MAX {max(frame) / 1000:.1f}")
    args.out.write_bytes(c.png())


if __name__ == "__main__":
    main()
