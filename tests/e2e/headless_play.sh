#!/usr/bin/env bash
# Plays the first stage headless through a script: loading bar, Day1, the answer stroke, Next, Day2.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > play.jsonl <<'JSON'
{"at":1.0,"dump":"loading.json"}
{"at":4.0,"dump":"day1.json"}
{"at":4.2,"stroke":"answer"}
{"at":6.0,"dump":"next.json"}
{"at":6.2,"tap":"BtnNext"}
{"at":8.2,"dump":"day2.json"}
{"at":8.3,"quit":true}
JSON
give_consent data
"$game" --headless --data-dir data --script play.jsonl --log game.log 2>/dev/null || fail "script run exited $?"

expect_contains loading.json '"name": "BarTrack"'
expect_contains day1.json '"text": "Day1"'
expect_contains game.log 'draw result:DrawResult instance: { TotalCount: '
# Next appears one second after the success, and the tap leads to Day2 once the coins have flown in.
grep -q '"name": "BtnNext"' next.json || fail "no Next button in the tree"
python3 - <<'PY' || fail "Next or Day2 not as expected"
from scene_dump import find_object as lookup
assert lookup("next.json", "BtnNext")["active"], "Next hidden after success"
assert lookup("day2.json", "DayText")["text"] == "Day2", lookup("day2.json", "DayText")
assert not lookup("day2.json", "BtnNext")["active"], "Next still shown on Day2"
PY
[ "$("$game" --data-dir data prefs get ClearedLevel)" = "1" ] || fail "ClearedLevel is not 1"

# A script that ends with the solving stroke: the run lasts until the stroke is judged and stored.
cat > last_stroke.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
JSON
give_consent data_last
"$game" --headless --data-dir data_last --script last_stroke.jsonl --log last_stroke.log 2>/dev/null ||
  fail "run ending with a stroke exited $?"
expect_contains last_stroke.log 'draw result:DrawResult instance: { TotalCount: '
[ "$("$game" --data-dir data_last prefs get ClearedLevel)" = "1" ] || fail "the final stroke's solve was not stored"

# A tap without movement is two samples and no length.
cat > tap.jsonl <<'JSON'
{"at":4.0,"stroke":[[0.5,0.47]]}
{"at":4.3,"quit":true}
JSON
give_consent data2
"$game" --headless --data-dir data2 --script tap.jsonl --log tap.log 2>/dev/null || fail "tap run failed"
expect_contains tap.log 'TotalCount: 2, '
expect_contains tap.log 'Distance: 0, RectWidth: 0, RectHeight: 0 }'

# With ClearedLevel 5 stored before the start, play begins at Day6.
"$game" --data-dir data3 prefs set ClearedLevel --int 5 >/dev/null
cat > resume.jsonl <<'JSON'
{"at":4.0,"dump":"resume.json"}
{"at":4.1,"quit":true}
JSON
give_consent data3
"$game" --headless --data-dir data3 --script resume.jsonl 2>/dev/null || fail "resume run failed"
expect_contains resume.json '"text": "Day6"'

# An action that cannot be carried out ends the run with status 3 and an error naming it.
cat > missing.jsonl <<'JSON'
{"at":0.5,"tap":"NoSuchButton"}
JSON
set +e
give_consent data4
"$game" --headless --data-dir data4 --script missing.jsonl --log missing.log 2>/dev/null
status=$?
set -e
[ "$status" -eq 3 ] || fail "missing object gave exit status $status, not 3"
expect_contains missing.log 'tap NoSuchButton'
echo "headless play: ok"
