#!/usr/bin/env bash
# Kill -9 at 50 moments of two sessions (levels with coin landings and a pen-skin unlock; room
# purchases): every restart opens the store, and every value is the last one the game wrote before
# the kill (each write is logged before it is made, with DOODLEMERE_TRACE_STORE=1).
set -euo pipefail
game="$(realpath "$1")"
e2e_dir="$(realpath "$(dirname "$0")")"
source "$e2e_dir/lib.bash"
enter_workdir
RANDOM=20261223  # the same moments every run

echo '{"ad_simulation": {"fill_rate": 0}}' > nofill.json

# Session A: a fresh player's first six levels, recorded once from the built-in player.
give_consent rec
"$game" --headless --autoplay 6 --data-dir rec --settings nofill.json --record levels.jsonl >/dev/null 2>&1 ||
  fail "recording the levels session failed"
prepare_levels() { give_consent "$1"; }

# Session B: at level 11 with 250 coins and one room item, open the room and buy two items.
cat > room.jsonl <<'JSON'
{"at":4.5,"tap":"BtnRoomOpen"}
{"at":5.0,"tap":"BtnBuy"}
{"at":7.0,"tap":"BtnBuy"}
{"at":8.0,"tap":"BtnRoomClose"}
{"at":9.5,"quit":true}
JSON
prepare_room() {
  give_consent "$1"
  "$game" --data-dir "$1" prefs set ClearedLevel --int 10 >/dev/null
  "$game" --data-dir "$1" prefs set TotalCoin --int 250 >/dev/null
  "$game" --data-dir "$1" prefs set RoomLevel --int 1 >/dev/null
}

# How long a whole session takes here, in milliseconds of wall time.
session_ms() {  # prepare script
  "$1" timing
  local start end
  start=$(date +%s%N)
  "$game" --headless --data-dir timing --settings nofill.json --script "$2" >/dev/null 2>&1 || fail "$2 does not run"
  end=$(date +%s%N)
  rm -rf timing
  echo $(((end - start) / 1000000))
}

kill_at() {  # run prepare script ms
  local dir="run$1"
  "$2" "$dir"
  "$game" --data-dir "$dir" prefs dump >"$dir.before.json"
  DOODLEMERE_TRACE_STORE=1 "$game" --headless --data-dir "$dir" --settings nofill.json --script "$3" \
    --log "$dir.log" >/dev/null 2>&1 &
  local pid=$!
  sleep "$(awk "BEGIN { printf \"%.3f\", $4 / 1000 }")"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The restart opens the store (a game start, then the tool) and finds the last values written.
  "$game" --headless --data-dir "$dir" --frames 2 --log "$dir.restart.log" 2>/dev/null ||
    fail "run $1: the game did not start again after the kill at $4 ms"
  if grep -q '^ERROR.*[Ss]tore' "$dir.restart.log"; then fail "run $1: $(grep '^ERROR' "$dir.restart.log" | head -n 2)"; fi
  "$game" --data-dir "$dir" prefs dump >"$dir.after.json" || fail "run $1: the store did not open after the kill"
  python3 "$e2e_dir/store_values_check.py" "$dir.log" "$dir.before.json" "$dir.after.json" >"$dir.check" ||
    { cat "$dir.check" >&2; fail "run $1 (killed at $4 ms of $3): the store lost or changed values"; }
  local written
  written="$(grep -c 'Key-value store: writing' "$dir.log" 2>/dev/null)" || true  # no log: killed before it began
  writes=$((writes + ${written:-0}))
  rm -rf "$dir"
}

writes=0
levels_ms=$(session_ms prepare_levels levels.jsonl)
room_ms=$(session_ms prepare_room room.jsonl)
for run in $(seq 1 50); do
  if [ $((run % 2)) = 1 ]; then
    kill_at "$run" prepare_levels levels.jsonl $((RANDOM % levels_ms))
  else
    kill_at "$run" prepare_room room.jsonl $((RANDOM % room_ms))
  fi
done
[ "$writes" -gt 50 ] || fail "the killed runs wrote only $writes values, so the kills tested little"
echo "crash_kill: ok ($writes traced writes checked over 50 kills; sessions ${levels_ms} ms and ${room_ms} ms)"
