#!/usr/bin/env bash
# Resident memory of the game over many levels: the built-in player solves LEVELS levels headless on a
# fresh data directory; the script samples the process's VmRSS from /proc while it runs and prints the
# figure once 10 levels have ended and once all LEVELS have (from the "level_end:" log lines).
# A measurement, not a test; use a release build:
#   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release -DDOODLEMERE_BENCH=OFF && cmake --build build/rel
#   bench/level_memory.sh build/rel/doodlemere [LEVELS] [WIDTHxHEIGHT]
set -euo pipefail
game="$(realpath "$1")"
levels="${2:-200}"
size="${3:-720x1280}"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=""

"$game" --data-dir "$work/data" prefs set GDPR_OK --int 0 > /dev/null
"$game" --headless --size "$size" --autoplay "$levels" --data-dir "$work/data" --log "$work/game.log" \
  > "$work/out.txt" 2>&1 &
pid=$!

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }
# The highest level reported ended so far (each level may be logged by more than one sender).
ended() { { grep -o "level_end: {level: [0-9]*" "$work/game.log" 2>/dev/null || true; } | awk '{ if ($3 > m) m = $3 } END { print m + 0 }'; }
at10="" atEnd="" last=""
while kill -0 "$pid" 2>/dev/null; do
  n="$(ended)"
  now="$(rss)"
  [ -n "$now" ] && last="$now"
  if [ -z "$at10" ] && [ "${n:-0}" -ge 10 ] && [ -n "$now" ]; then at10="$now"; fi
  if [ -z "$atEnd" ] && [ "${n:-0}" -ge "$levels" ] && [ -n "$now" ]; then atEnd="$now"; fi
  sleep 0.05
done
wait "$pid" || { echo "the game exited with $?:"; tail -5 "$work/out.txt"; exit 1; }
pid=""
atEnd="${atEnd:-$last}"
cat "$work/out.txt"
echo "levels ended: $(ended)"
echo "VmRSS after 10 levels: $((at10 / 1024)) MiB (${at10} kB)"
echo "VmRSS after ${levels} levels: $((atEnd / 1024)) MiB (${atEnd} kB)"
awk -v a="$at10" -v b="$atEnd" 'BEGIN { printf "growth: %+.1f %%\n", (b - a) * 100.0 / a }'
