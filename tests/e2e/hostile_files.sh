#!/usr/bin/env bash
# Hostile files around the game: a deeply nested settings file, FIFOs where files are read, links planted
# where the game writes, a data directory others may write to. Each run ends on its own with a clear
# error, never hangs and never writes through a link.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

# Runs the game headless for a few seconds of game time (past the loading scene and the first fetch).
# A run that has not ended after two minutes of wall time hangs.
run() {  # log data-dir [options...]
  local log="$1" data="$2"
  shift 2
  give_consent "$data"
  set +e
  timeout -k 5 120 "$game" --headless --data-dir "$data" --log "$log" "$@" 2>/dev/null
  local status=$?
  set -e
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then fail "the run logging to $log hung"; fi
  [ "$status" -eq 0 ] || { tail -n 20 "$log" >&2; fail "the run logging to $log exited $status"; }
}

echo precious > victim.txt

# A settings file nested 300,000 levels deep is refused; the game plays on the shipped settings.
python3 -c 'import sys; n = 300000; sys.stdout.write("{\"zzz\":" + "[" * n + "]" * n + "}")' > deep.json
run deep.log deep --seconds 6 --settings deep.json
expect_contains deep.log "deep.json nests deeper than"
expect_contains deep.log "----RC ApplyValue-----"

# A remote settings address naming a FIFO nobody writes to fails at once instead of waiting for a writer.
mkfifo payload.fifo
printf '{"remote_config_url": "file://%s/payload.fifo"}\n' "$work" > fifo_url.json
run fifo_url.log fifo_url --seconds 6 --settings fifo_url.json
expect_contains fifo_url.log "payload.fifo failed: the file is not a regular file"

# Activated values kept as a FIFO do not hold up the start.
mkdir -m 700 fifo_data
mkfifo fifo_data/remote_config.json
run fifo_data.log fifo_data --seconds 6
expect_contains fifo_data.log "remote_config.json: it is not a regular file"
expect_contains fifo_data.log "----RC ApplyValue-----"

# Links planted where the game writes: the analytics files, and the activated values' file. A stage is
# solved so that events are sent, and a payload is fetched so that values are activated and kept.
mkdir -m 700 linked linked/analytics
for name in events progression attribution; do ln -s "$work/victim.txt" "linked/analytics/$name.jsonl"; done
ln -s "$work/victim.txt" linked/remote_config.json
echo '{"StageIdList": "3,1,2"}' > payload.json
printf '{"remote_config_url": "file://%s/payload.json"}\n' "$work" > file_url.json
cat > solve.jsonl <<'JSON'
{"at":5.0,"stroke":"answer"}
{"at":7.0,"tap":"BtnNext"}
{"at":7.5,"quit":true}
JSON
run linked.log linked --settings file_url.json --script solve.jsonl
[ "$(cat victim.txt)" = precious ] || fail "a file was written through a planted link"
expect_contains linked.log "linked/analytics/progression.jsonl: is a symbolic link; its events are dropped"
expect_contains linked.log "remote_config.json: it is a symbolic link"
[ -f linked/remote_config.json ] && [ ! -L linked/remote_config.json ] || fail "the activated values were not kept"
grep -q '3,1,2' linked/remote_config.json || fail "the kept values are not the fetched ones"

# The analytics folder as a link to another folder: nothing is written there.
mkdir -m 700 linked_dir elsewhere
ln -s "$work/elsewhere" linked_dir/analytics
run linked_dir.log linked_dir --script solve.jsonl
[ -z "$(ls -A elsewhere)" ] || fail "analytics files were written through a linked folder"
expect_contains linked_dir.log "linked_dir/analytics: is a symbolic link"

# A data directory that everybody may write to: used, with one warning.
mkdir open_data
chmod 777 open_data
run open_data.log open_data --seconds 6
[ "$(grep -c "is writable by other users" open_data.log)" -eq 1 ] || fail "expected exactly one warning about open_data"
# A private one: no warning.
run private.log private --seconds 6
if grep -q "is writable by other users" private.log; then fail "a private data directory was warned about"; fi
echo "hostile files: ok"
