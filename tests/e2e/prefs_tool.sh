#!/usr/bin/env bash
# The testers' prefs tool on a fresh install, and a damaged store moved aside at start.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

"$game" --data-dir fresh prefs set TotalCoin --int 25
[ "$("$game" --data-dir fresh prefs get TotalCoin)" = "25" ] || fail "TotalCoin did not read back as 25"
"$game" --data-dir fresh prefs dump | grep '"TotalCoin":25' >/dev/null || fail "dump lacks TotalCoin"
if "$game" --data-dir fresh prefs get NoSuchKey 2>/dev/null; then fail "an absent key must be an error"; fi

# Floats no float can hold are refused with the reason, even with --force, and nothing is stored.
for number in 1e40 -1e40 1e400 inf nan; do
  status=0
  "$game" --data-dir fresh prefs set Volume --force --float "$number" 2> float.err || status=$?
  [ "$status" = 2 ] || fail "prefs set --float $number exited $status, not 2"
  expect_contains float.err "refusing to store \"Volume\""
done
if "$game" --data-dir fresh prefs get Volume 2>/dev/null; then fail "a refused float was stored"; fi

# The tools report a damaged store on stderr, with where the damaged file went.
mkdir -p tooldamaged
echo "not a store at all, but long enough to look like a file header" > tooldamaged/prefs.sqlite3
"$game" --data-dir tooldamaged prefs dump > damaged.out 2> damaged.err || fail "prefs dump on a damaged store failed"
expect_contains damaged.err "is damaged"
expect_contains damaged.err "moved it to tooldamaged/prefs.sqlite3.corrupt-"

mkdir -p broken
head -c 4096 /dev/urandom > broken/prefs.sqlite3
"$game" --headless --data-dir broken --seconds 1 --log broken.log 2>/dev/null || fail "the game did not start on a damaged store"
expect_contains broken.log "damaged"
ls broken/prefs.sqlite3.corrupt-* >/dev/null 2>&1 || fail "the damaged file was not moved aside"
expect_contains broken.log "loading scene Loading"
echo "prefs tool: ok"
