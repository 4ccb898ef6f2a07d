#!/usr/bin/env bash
# The testers' prefs tool on a fresh install, and a damaged store moved aside at start.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

"$game" --data-dir fresh prefs set TotalCoin --int 25
[ "$("$game" --data-dir fresh prefs get TotalCoin)" = "25" ] || fail "TotalCoin did not read back as 25"
"$game" --data-dir fresh prefs dump | grep -q '"TotalCoin":25' || fail "dump lacks TotalCoin"
if "$game" --data-dir fresh prefs get NoSuchKey 2>/dev/null; then fail "an absent key must be an error"; fi

mkdir -p broken
head -c 4096 /dev/urandom > broken/prefs.sqlite3
"$game" --headless --data-dir broken --seconds 1 --log broken.log 2>/dev/null || fail "the game did not start on a damaged store"
expect_contains broken.log "damaged"
ls broken/prefs.sqlite3.corrupt-* >/dev/null 2>&1 || fail "the damaged file was not moved aside"
expect_contains broken.log "loading scene Loading"
echo "prefs tool: ok"
