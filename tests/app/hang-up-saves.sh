#!/bin/bash
# A hang-up ends the game as a close does: the run finishes, saves and writes its report.
set -euo pipefail
binary="$1" assets="$2" out="$3"
rm -rf "$out" && mkdir -p "$out"
"$binary" --headless --no-render --size 960x600 --assets "$assets" --data-dir "$out/data" \
  --log "$out/run.log" --report "$out/report.json" &
pid=$!
# Until the app has started (its analytics are set up), at most 60 s.
for _ in $(seq 600); do
  grep -q "End initialize analytics system" "$out/run.log" 2>/dev/null && break
  sleep 0.1
done
kill -HUP "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status after a hang-up"; exit 1; }
[ -s "$out/report.json" ] || { echo "no report: the run did not finish"; exit 1; }
[ -s "$out/data/preferences.txt" ] || { echo "no preferences saved"; exit 1; }
grep -q "hang-up received" "$out/run.log" || { echo "the hang-up was not logged"; exit 1; }
echo "a hang-up saves and exits cleanly"
