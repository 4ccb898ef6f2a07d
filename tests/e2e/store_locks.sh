#!/usr/bin/env bash
# One game per data directory; a solve written while a short-lived tool holds the store's lock is
# kept and written once the lock is gone, never dropped.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

# --- a second game on the same data directory refuses to start ---
"$game" --headless --data-dir one --seconds 3600 --log first.log > /dev/null 2>&1 &
first=$!
trap 'kill -KILL "$first" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
  [ "$(cat one/doodlemere.lock 2>/dev/null)" = "$first" ] && break
  sleep 0.1
done
[ "$(cat one/doodlemere.lock 2>/dev/null)" = "$first" ] || fail "the first game did not take the data directory's lock"
status=0
"$game" --headless --data-dir one --frames 1 > /dev/null 2> second.err || status=$?
[ "$status" = 1 ] || fail "a second game on the same data directory exited $status, not 1"
expect_contains second.err "Another Doodlemere is already running on the data directory one (process $first)"
kill -0 "$first" 2>/dev/null || fail "the first game did not keep running"
kill -TERM "$first"
wait "$first" || true
"$game" --headless --data-dir one --frames 1 > /dev/null 2> third.err || fail "a game after the first ended was refused"

# --- a tool holds the store's write lock while the stage is solved ---
"$game" --data-dir two prefs set TotalCoin --int 5
give_consent two
cat > solve.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
{"at":30,"quit":true}
JSON
python3 - two/prefs.sqlite3 game.log <<'PY' &
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN IMMEDIATE")
db.execute("INSERT OR REPLACE INTO prefs VALUES ('ByTheTool', 'int', 7)")
open("locked", "w").close()
deadline = time.time() + 60
while time.time() < deadline:
    if os.path.exists(sys.argv[2]) and "yet (database is locked)" in open(sys.argv[2], errors="replace").read():
        break
    time.sleep(0.02)
time.sleep(0.3)
db.execute("COMMIT")
PY
holder=$!
for _ in $(seq 1 100); do [ -e locked ] && break; sleep 0.05; done
[ -e locked ] || fail "the tool did not take the store's lock"
"$game" --headless --data-dir two --script solve.jsonl --log game.log > /dev/null 2>&1 || fail "the locked run exited $?"
wait "$holder" || fail "the tool holding the lock failed"

expect_contains game.log "yet (database is locked); keeping"
expect_contains game.log "values that had to wait"
# Written during play, not only when the game closed: other lines follow it.
tail -n 1 game.log | grep -q "values that had to wait" && fail "the waiting solve was written only at exit"
[ "$("$game" --data-dir two prefs get ClearedLevel)" = 1 ] || fail "the solve written during the lock was lost"
[ "$("$game" --data-dir two prefs get ByTheTool)" = 7 ] || fail "the tool's own write was lost"
echo "store locks: ok"
