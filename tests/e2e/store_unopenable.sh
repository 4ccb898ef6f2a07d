#!/usr/bin/env bash
# A store the player's user cannot open (mode 000, another owner, read-only, a -wal that is a
# directory) is left where it is: the game runs on memory with a clear error, the tools say why
# they cannot work, and once the problem is gone the next start finds every value.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
if [ "$(id -u)" != 0 ] || ! "${as_player[@]}" true 2>/dev/null; then
  echo "store unopenable: SKIPPED (needs root and setpriv to run the game as the user nobody)"
  exit 0
fi
if ! "${as_player[@]}" test -x "$game"; then
  echo "store unopenable: SKIPPED (the user nobody cannot run $game)"
  exit 0
fi
chmod 755 "$work"
mkdir -m 700 logs
chown nobody:nogroup logs

# Each fault: how to make it and how to take it away again (run as root).
declare -A make_fault=(
  [mode000]='chmod 000 "$1/prefs.sqlite3"'
  [other_owner]='chown root:root "$1/prefs.sqlite3"; chmod 600 "$1/prefs.sqlite3"'
  [wal_directory]='mkdir "$1/prefs.sqlite3-wal"'
)
declare -A undo_fault=(
  [mode000]='chmod 600 "$1/prefs.sqlite3"'
  [other_owner]='chown nobody:nogroup "$1/prefs.sqlite3"'
  [wal_directory]='rmdir "$1/prefs.sqlite3-wal"'
)

for fault in mode000 other_owner wal_directory; do
  dir="$work/$fault"
  mkdir -m 700 "$dir"
  chown nobody:nogroup "$dir"
  "${as_player[@]}" "$game" --data-dir "$dir" prefs set ClearedLevel --int 12
  "${as_player[@]}" "$game" --data-dir "$dir" prefs set SKIN_CHARACTER_UNLOCKED --string 0,3,5
  "${as_player[@]}" "$game" --data-dir "$dir" prefs dump > "$fault.before.json"
  before_bytes="$(sha256sum < "$dir/prefs.sqlite3")"

  bash -c "${make_fault[$fault]}" _ "$dir"
  "${as_player[@]}" "$game" --headless --data-dir "$dir" --frames 2 --log "$work/logs/$fault.log" 2> /dev/null ||
    fail "$fault: the game did not run on memory"
  expect_contains "logs/$fault.log" "Cannot open the key-value store $dir/prefs.sqlite3 ("
  expect_contains "logs/$fault.log" "leaving it as it is"
  [ "$fault" = wal_directory ] || expect_contains "logs/$fault.log" "(Permission denied)"
  if grep -q "is damaged" "logs/$fault.log"; then fail "$fault: an unopenable store was treated as damaged"; fi
  if compgen -G "$dir/prefs.sqlite3.corrupt-*" > /dev/null; then fail "$fault: the store was moved aside"; fi

  status=0
  "${as_player[@]}" "$game" --data-dir "$dir" prefs dump > "$fault.dump" 2> "$fault.err" || status=$?
  [ "$status" = 1 ] || fail "$fault: prefs dump on an unopenable store exited $status, not 1"
  [ ! -s "$fault.dump" ] || fail "$fault: prefs dump printed a store it could not open: $(cat "$fault.dump")"
  expect_contains "$fault.err" "Cannot open the key-value store"
  expect_contains "$fault.err" "prefs: cannot open the store"

  bash -c "${undo_fault[$fault]}" _ "$dir"
  [ "$(sha256sum < "$dir/prefs.sqlite3")" = "$before_bytes" ] || fail "$fault: the store's file was changed"
  "${as_player[@]}" "$game" --data-dir "$dir" prefs dump > "$fault.after.json"
  cmp -s "$fault.before.json" "$fault.after.json" ||
    fail "$fault: values lost: before $(cat "$fault.before.json"), after $(cat "$fault.after.json")"
done

# A store the player may read but not write still shows the progress this session.
dir="$work/read_only"
mkdir -m 700 "$dir"
chown nobody:nogroup "$dir"
"${as_player[@]}" "$game" --data-dir "$dir" prefs set ClearedLevel --int 7
chmod 400 "$dir/prefs.sqlite3"
status=0
"${as_player[@]}" "$game" --data-dir "$dir" prefs set TotalCoin --int 1 2> read_only.err || status=$?
[ "$status" = 1 ] || fail "read_only: prefs set exited $status, not 1"
expect_contains read_only.err "the file is read-only for this user"
chmod 600 "$dir/prefs.sqlite3"
[ "$("${as_player[@]}" "$game" --data-dir "$dir" prefs get ClearedLevel)" = 7 ] || fail "read_only: ClearedLevel lost"
echo "store unopenable: ok"
