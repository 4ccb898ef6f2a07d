#!/usr/bin/env bash
# A start that is salvaging a damaged store of a few thousand rows is killed (SIGKILL) at 20
# random moments; the start after each kill must end with every salvageable row, and the damaged
# file must be kept, once, byte for byte.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

seed="${STORE_KILL_SEED:-$$}"
RANDOM="$seed"
kills=20

# A store of 3000 rows of every type, then a second table whose last pages get overwritten: the
# file fails its integrity check while every row of the store still reads.
python3 - <<'PY' || fail "could not build the damaged store"
import os, shutil, sqlite3
os.makedirs("healthy")
db = sqlite3.connect("healthy/prefs.sqlite3")
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
           " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')), value NOT NULL) WITHOUT ROWID")
rows = []
for n in range(3000):
    kind = ("int", "float", "string")[n % 3]
    value = {"int": n * 31 - 4000, "float": n + 0.25, "string": "row %d " % n + "x" * (n % 1500)}[kind]
    rows.append(("key.%05d" % n, kind, value))
db.executemany("INSERT INTO prefs VALUES (?, ?, ?)", rows)
db.execute("CREATE TABLE junk (n INTEGER, filler TEXT)")
db.executemany("INSERT INTO junk VALUES (?, ?)", [(n, "j" * 200) for n in range(400)])
db.commit()
db.close()
data = bytearray(open("healthy/prefs.sqlite3", "rb").read())
page = 4096
assert len(data) > 20 * page
for i in range(len(data) - 2 * page, len(data)):
    data[i] = 0xA5
open("damaged.sqlite3", "wb").write(data)
PY

# What every salvage must end with: the rows as the healthy store reads them.
"$game" --data-dir healthy prefs dump > expected.json 2>healthy.err || fail "the healthy store does not dump"
[ "$(python3 -c 'import json,sys; print(len(json.load(open("expected.json"))))')" = 3000 ] ||
  fail "the healthy store does not hold its 3000 rows"

fresh_damaged() {  # dir
  rm -rf "$1"
  mkdir -m 700 "$1"
  cp damaged.sqlite3 "$1/prefs.sqlite3"
}

# Checks what a start after a salvage, cut off or not, leaves in dir.
check_salvaged() {  # dir label
  "$game" --data-dir "$1" prefs dump > "$1.json" 2> "$1.err" || fail "$2: prefs dump failed: $(cat "$1.err")"
  cmp -s expected.json "$1.json" || fail "$2: the rows after the salvage differ from the salvageable rows"
  local aside=() leftover=()
  for f in "$1"/prefs.sqlite3.corrupt-*; do
    case "$f" in *-wal|*-shm|*-journal) ;; *) [ -e "$f" ] && aside+=("$f") ;; esac
  done
  for f in "$1"/prefs.sqlite3.salvage-tmp* "$1"/prefs.sqlite3.salvaged-*; do [ -e "$f" ] && leftover+=("$f"); done
  [ "${#aside[@]}" = 1 ] || fail "$2: ${#aside[@]} moved-aside files, not one: ${aside[*]:-none}"
  cmp -s damaged.sqlite3 "${aside[0]}" || fail "$2: the moved-aside file is not the damaged file"
  [ "${#leftover[@]}" = 0 ] || fail "$2: left behind ${leftover[*]}"
  # And the store is healthy now: a second start opens it without a word.
  "$game" --data-dir "$1" prefs get key.00000 > /dev/null 2> "$1.again.err" || fail "$2: salvaged store unreadable"
  [ ! -s "$1.again.err" ] || fail "$2: the salvaged store is not clean: $(cat "$1.again.err")"
}

# Uninterrupted salvages: the baseline, and the span over which the kills are spread (the
# quickest of three, so that a busy moment of the machine does not stretch it).
span_ms=""
for run in 1 2 3; do
  fresh_damaged whole
  start=$(date +%s%N)
  "$game" --data-dir whole prefs get key.00000 > /dev/null 2> whole.salvage.err || fail "the salvage itself failed"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$span_ms" ] || [ "$took" -lt "$span_ms" ]; then span_ms=$took; fi
done
grep -q "is damaged" whole.salvage.err || fail "the damaged store was not reported: $(cat whole.salvage.err)"
check_salvaged whole "uninterrupted"

# Where each kill landed, read from the files it left.
declare -A landed=()
for i in $(seq 1 "$kills"); do
  dir="kill$i"
  fresh_damaged "$dir"
  delay_ms=$(( RANDOM % (span_ms + 1) ))
  "$game" --headless --frames 1 --data-dir "$dir" > /dev/null 2>&1 &
  pid=$!
  sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if compgen -G "$dir/prefs.sqlite3.salvaged-*" > /dev/null; then state="copy-complete"
  elif [ -e "$dir/prefs.sqlite3.salvage-tmp" ]; then state="copy-building"
  elif compgen -G "$dir/prefs.sqlite3.corrupt-*" > /dev/null; then state="finished"
  else state="not-started"; fi
  landed[$state]=$(( ${landed[$state]:-0} + 1 ))
  check_salvaged "$dir" "kill $i after ${delay_ms} ms ($state)"
done

summary=""
for state in "${!landed[@]}"; do summary+=" $state=${landed[$state]}"; done
echo "store salvage kill: ok ($kills kills over ${span_ms} ms, seed $seed:$summary)"
