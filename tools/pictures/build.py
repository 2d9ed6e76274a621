#!/usr/bin/env python3
"""Turns pictures.csv into the PNGs, index.json and contact sheet under assets/pictures/.

Every picture goes the same way: SVG -> rsvg-convert at 1024 px -> trim to
content -> fit into 288 px -> centre on a 320x320 transparent square.  Halves
are cut at the column that splits the picture's opaque area in two, so each
half shows as much of the animal as the other; index.json records that column.
"""
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(REPO, "assets", "pictures")
SVG_DIR = os.path.join(HERE, "svg")
NODE_MODULES = os.path.join(HERE, "node_modules")

CANVAS = 320
# Scratch shows one element picture across most of the screen (about 640 px at 1280x800), so the
# elements also come at twice the size, as <key>_large; nothing else loads those.
LARGE = 2
CONTENT = 288          # a 16 px margin: no picture touches the edge of its tile
RENDER = 1024          # render big, then shrink, for clean edges

# /usr/local/bin may hold a stand-in convert; the real one lives in /usr/bin.
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
MONTAGE = "/usr/bin/montage" if os.path.exists("/usr/bin/montage") else "montage"
ANDIKA = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf"

# Same look as the plain shapes: white fill, dark slate outline. Untinted (a Halves zone)
# the outline carries the shape on a pale tile; tinted, the fill takes the colour.
PLAIN_FILL = "#FFFFFF"
PLAIN_LINE = "#34495E"

# PNGs must come out byte-identical on every run.
# 8-bit RGBA everywhere so any loader takes them the same way.
PNG_OUT = ["-strip", "-depth", "8", "-define", "png:color-type=6",
           "-define", "png:exclude-chunks=date,time",
           "-define", "png:compression-level=9"]

ICON_SETS = {"fluent": "fluent-emoji-flat", "noto": "noto"}


def run(cmd):
    subprocess.run(cmd, check=True)


class IconSets:
    def __init__(self):
        self._sets = {}

    def _load(self, prefix):
        if prefix not in self._sets:
            base = os.path.join(NODE_MODULES, "@iconify-json", prefix)
            with open(os.path.join(base, "icons.json"), encoding="utf-8") as f:
                data = json.load(f)
            with open(os.path.join(base, "package.json"), encoding="utf-8") as f:
                pkg = json.load(f)
            self._sets[prefix] = (data, pkg)
        return self._sets[prefix]

    def package(self, prefix):
        _, pkg = self._load(prefix)
        return pkg["name"], pkg["version"], pkg.get("license", "")

    def icon(self, prefix, name):
        """Returns (body, left, top, width, height) with aliases resolved."""
        data, _ = self._load(prefix)
        icons, aliases = data["icons"], data.get("aliases", {})
        seen = []
        extra = {}
        while name not in icons:
            if name not in aliases or name in seen:
                raise KeyError(f"{prefix}: no icon '{name}'")
            seen.append(name)
            for k, v in aliases[name].items():
                extra.setdefault(k, v)
            name = aliases[name]["parent"]
        ic = dict(icons[name])
        for k in ("width", "height", "left", "top"):
            if k in extra:
                ic[k] = extra[k]
        w = ic.get("width", data.get("width", 16))
        h = ic.get("height", data.get("height", 16))
        return ic["body"], ic.get("left", 0), ic.get("top", 0), w, h

    def svg(self, prefix, name):
        body, left, top, w, h = self.icon(prefix, name)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{left} {top} {w} {h}" '
                f'width="{w}" height="{h}">{body}</svg>')


def recolour(svg, params):
    """Swaps exact fill colours; used for the balloons and the long-neck."""
    m = re.search(r"recolour=([^ ]+)", params or "")
    if not m:
        return svg
    for pair in m.group(1).split(";"):
        src, dst = pair.split(">")
        svg = re.sub(re.escape(src), dst, svg, flags=re.IGNORECASE)
    return svg


ICON_TAG = re.compile(r'<icon\s+([^>]*?)/>')
# A drawing made by editing a set icon's paths names it, for the credits.
BASED_ON_TAG = re.compile(r'<based-on\s+([^>]*?)/>')


def expand_icon_tags(svg, sets, used):
    """Own drawings may place set icons with <icon set= name= x= y= size=/>."""
    def repl(m):
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1)))
        prefix = attrs["set"]
        body, left, top, w, h = sets.icon(prefix, attrs["name"])
        used.append((prefix, attrs["name"]))
        size = attrs.get("size", "100")
        return (f'<svg x="{attrs.get("x", "0")}" y="{attrs.get("y", "0")}" width="{size}" '
                f'height="{size}" viewBox="{left} {top} {w} {h}">{body}</svg>')
    def based_on(m):
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(1)))
        sets.icon(attrs["set"], attrs["name"])  # fails loudly on a name the set lacks
        used.append((attrs["set"], attrs["name"]))
        return ""
    return BASED_ON_TAG.sub(based_on, ICON_TAG.sub(repl, svg))


def fit_to_canvas(src_png, dst_png, scale=1):
    run([CONVERT, src_png, "-trim", "+repage",
         "-resize", f"{CONTENT * scale}x{CONTENT * scale}",
         "-background", "none", "-gravity", "center",
         "-extent", f"{CANVAS * scale}x{CANVAS * scale}", *PNG_OUT, dst_png])


def render_svg(svg_text, dst_png, tmp):
    svg_path = os.path.join(tmp, "in.svg")
    raw = os.path.join(tmp, "raw.png")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg_text)
    run(["rsvg-convert", "-w", str(RENDER), "-h", str(RENDER), "-a",
         "-b", "none", svg_path, "-o", raw])
    fit_to_canvas(raw, dst_png)


def render_digit(glyph, dst_png, tmp):
    # Outline pass first, then the fill on top of it, so the grey ring sits
    # outside the letter shape and the glyph keeps its full weight.
    raw = os.path.join(tmp, "raw.png")
    common = ["-font", ANDIKA, "-pointsize", "1000", "-gravity", "center"]
    run([CONVERT, "-size", "1400x1400", "xc:none", *common,
         "-fill", PLAIN_LINE, "-stroke", PLAIN_LINE, "-strokewidth", "64",
         "-annotate", "+0+0", glyph,
         "-stroke", "none", "-fill", PLAIN_FILL,
         "-annotate", "+0+0", glyph, raw])
    fit_to_canvas(raw, dst_png)


def alpha_columns(png):
    """Sum of alpha down each column of a CANVAS-square picture."""
    raw = subprocess.run([CONVERT, png, "-alpha", "extract", "-depth", "8", "gray:-"],
                         check=True, capture_output=True).stdout
    return [sum(raw[x::CANVAS]) for x in range(CANVAS)]


# A cut nearer an edge would leave a sliver no child could match: it stays in the middle 3/5.
MIN_HALF = CANVAS // 5


def visual_centre(png):
    """The column with half of the opaque area on its left: the T-rex's head and tail each
    keep their share, where the box's centre would leave the right half only a tail."""
    columns = alpha_columns(png)
    total, running = sum(columns), 0
    for x, a in enumerate(columns):
        if 2 * (running + a) > total:
            # Round to whichever edge of this column sits closer to the half-way mark.
            cut = x + (1 if 2 * (running + a) - total < total - 2 * running else 0)
            return max(MIN_HALF, min(CANVAS - MIN_HALF, cut))
        running += a
    return CANVAS // 2


def split_halves(full_png, left_png, right_png, cut):
    run([CONVERT, full_png, "-crop", f"{cut}x{CANVAS}+0+0", "+repage", *PNG_OUT, left_png])
    run([CONVERT, full_png, "-crop", f"{CANVAS - cut}x{CANVAS}+{cut}+0", "+repage", *PNG_OUT, right_png])


def read_rows(path):
    with open(path, encoding="utf-8") as f:
        lines = [ln for ln in f if ln.strip() and not ln.lstrip().startswith("#")]
    rows = []
    for rec in csv.reader(lines):
        rec += [""] * (6 - len(rec))
        key, labels, name, source, halves, params = [x.strip() for x in rec[:6]]
        rows.append(dict(key=key, labels=labels.split("|"), name=name,
                         source=source, halves=halves, params=params))
    keys = [r["key"] for r in rows]
    dupes = {k for k in keys if keys.count(k) > 1}
    if dupes:
        sys.exit(f"duplicate keys in pictures.csv: {sorted(dupes)}")
    return rows


def main():
    rows = read_rows(os.path.join(HERE, "pictures.csv"))
    sets = IconSets()
    os.makedirs(OUT, exist_ok=True)
    # Stale PNGs from removed keys would otherwise linger unnoticed.
    for fn in os.listdir(OUT):
        if fn.endswith(".png"):
            os.remove(os.path.join(OUT, fn))

    entries = []
    credits = {}   # source label -> list of keys
    with tempfile.TemporaryDirectory() as tmp:
        for r in rows:
            key = r["key"]
            kind, _, ref = r["source"].partition(":")
            dst = os.path.join(OUT, key + ".png")
            used = []
            if kind in ICON_SETS:
                prefix = ICON_SETS[kind]
                svg = recolour(sets.svg(prefix, ref), r["params"])
                render_svg(svg, dst, tmp)
                used.append((prefix, ref))
                source = f"{sets.package(prefix)[0]}: {ref}"
                if "recolour=" in r["params"]:
                    source += " (recoloured)"
            elif kind == "svg":
                with open(os.path.join(SVG_DIR, ref), encoding="utf-8") as f:
                    svg = f.read()
                svg = expand_icon_tags(svg, sets, used)
                render_svg(recolour(svg, r["params"]), dst, tmp)
                source = f"own drawing (tools/pictures/svg/{ref})"
                if used:
                    source += " using " + ", ".join(
                        f"{sets.package(p)[0]}: {n}" for p, n in used)
            elif kind == "digit":
                render_digit(ref, dst, tmp)
                source = "font Andika Bold (Debian fonts-sil-andika)"
                credits.setdefault("andika", []).append(key)
            else:
                sys.exit(f"{key}: unknown source '{r['source']}'")
            for p in dict.fromkeys(p for p, _ in used):
                credits.setdefault(p, []).append(key)
            if kind == "svg":
                credits.setdefault("own", []).append(key)

            entry = dict(key=key, file=key + ".png", labels=r["labels"],
                         name=r["name"], source=source)
            entries.append(entry)
            if r["halves"]:
                # The render of this row is still in tmp/raw.png.
                fit_to_canvas(os.path.join(tmp, "raw.png"), os.path.join(OUT, key + "_large.png"), LARGE)
                entries.append(dict(key=key + "_large", file=key + "_large.png", labels=["large"],
                                    name=r["name"], source=source, large_of=key))
                cut = visual_centre(dst)
                entry["cut"] = cut
                for side, suffix in (("left", "l"), ("right", "r")):
                    hk = f"{r['halves']}_half_{suffix}"
                    entries.append(dict(key=hk, file=hk + ".png", labels=r["labels"],
                                        name=r["name"], source=source,
                                        half_of=key, side=side))
                split_halves(dst,
                             os.path.join(OUT, f"{r['halves']}_half_l.png"),
                             os.path.join(OUT, f"{r['halves']}_half_r.png"), cut)
            print(f"  {key}")

    with open(os.path.join(OUT, "index.json"), "w", encoding="utf-8") as f:
        json.dump({"pictures": entries}, f, indent=1, ensure_ascii=False)
        f.write("\n")

    write_credits(sets, credits)
    contact_sheet(entries)
    print(f"{len(entries)} pictures in {os.path.relpath(OUT, REPO)}")


def write_credits(sets, credits):
    lic_dir = os.path.join(OUT, "licenses")
    os.makedirs(lic_dir, exist_ok=True)
    for fn in sorted(os.listdir(os.path.join(HERE, "licenses"))):
        shutil.copyfile(os.path.join(HERE, "licenses", fn), os.path.join(lic_dir, fn))
    andika_ver = subprocess.run(
        ["dpkg-query", "-W", "-f=${Version}", "fonts-sil-andika"],
        capture_output=True, text=True).stdout.strip() or "unknown"

    def keys(tag):
        return ", ".join(credits.get(tag, [])) or "(none)"

    parts = ["# Picture credits", "",
             "Generated by `tools/pictures/build.sh`; do not edit by hand.",
             "Changes made to every source icon: rendered from SVG to PNG, trimmed, resized",
             "and centred on a 320x320 canvas (the elements also on a 640x640 one); some split",
             "into halves; fills recoloured where",
             "`index.json` says \"recoloured\".", ""]
    info = {
        "fluent-emoji-flat": ("Fluent Emoji (flat), Copyright (c) Microsoft Corporation",
                              "licenses/MIT-fluent-emoji.txt"),
        "noto": ("Noto Emoji, Copyright Google Inc.", "licenses/Apache-2.0-noto-emoji.txt"),
    }
    for prefix, (what, lic) in info.items():
        name, ver, spdx = sets.package(prefix)
        parts += [f"## {what}", "",
                  f"- npm package: `{name}` {ver}",
                  f"- Licence: {spdx} — full text in `{lic}`",
                  f"- Keys (halves follow their element): {keys(prefix)}", ""]
    parts += ["## Andika font", "",
              f"- Debian package: `fonts-sil-andika` {andika_ver}, Andika-Bold.ttf",
              "- Copyright (c) 2004-2022 SIL International, Reserved Font Names \"Andika\" and \"SIL\"",
              "- Licence: SIL Open Font License 1.1 — full text in `licenses/OFL-1.1-andika.txt`",
              "- Only rendered glyph images ship here, not the font.",
              f"- Keys: {keys('andika')}", "",
              "## Own drawings", "",
              "- SVGs in `tools/pictures/svg/`, drawn for this game; same licence as the game.",
              "  Where an own drawing places emoji-set icons, that set's credit above applies too.",
              f"- Keys: {keys('own')}", ""]
    with open(os.path.join(OUT, "CREDITS.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


def contact_sheet(entries):
    # Light blue-grey backdrop so the white digits and shapes stay visible.
    files = [os.path.join(OUT, e["file"]) for e in entries if "large_of" not in e]
    out = os.path.join(OUT, "contact_sheet.png")
    run([MONTAGE, "-font", ANDIKA, "-label", "%t", *files, "-tile", "16x", "-geometry", "96x96+4+4",
         "-pointsize", "11", "-background", "#C9D6E3", *PNG_OUT, out])


if __name__ == "__main__":
    main()
