#!/bin/bash
# A content tree whose pictures of one set are corrupt: the drag-and-drop rounds are still won
# (plain cards stand in), each broken picture is logged, and nothing hangs.
set -euo pipefail
binary="$1" assets="$2" out="$3"
rm -rf "$out" && mkdir -p "$out"
cp -r "$assets" "$out/assets"
for f in "$out"/assets/pictures/d[0-9]*.png; do
  case "$f" in *_half_*) continue ;; esac
  printf 'not a picture' >"$f"
done
status=0
timeout 240 "$binary" --headless --size 960x600 --assets "$out/assets" --data-dir "$out/data" \
  --autoplay houses:element_set_3,rounds=2 --log "$out/run.log" --report "$out/report.json" || status=$?
[ "$status" -ne 124 ] || { echo "the run hung"; exit 1; }
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
report = json.load(open(f"{out}/report.json"))
auto = report["autoplay"]
assert auto["completed"], f"the rounds could not be won: {auto['failures']}"
log = open(f"{out}/run.log", errors="replace").read()
assert "a plain card stands in" in log, "the broken pictures were not told about"
won = report["rounds"]["Houses"]["finished"]
assert won >= 2, f"only {won} rounds won"
print(f"{won} rounds won over broken pictures, {report['errors']} error lines")
PY
