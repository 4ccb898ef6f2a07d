#!/usr/bin/env bash
# The stage list, headless, with five levels cleared: the list opens from the stage screen with
# Day 1 to Day 6 open and Day 7 on locked; tapping "Day 3" closes it and plays level 3; a locked
# day cannot be tapped; the list scrolled far down still shows its days.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir
expect_line() {  # file line: the whole line, exactly
  grep -qxF -- "$2" "$1" || fail "expected the line '$2' in $1: $(cat "$1")"
}

cat > nofill.json <<'JSON'
{"ad_simulation": {"fill_rate": 0, "failure_rate": 0, "init_seconds": 0.2, "latency_seconds": 0.3}}
JSON
"$game" --data-dir data prefs set ClearedLevel --int 5 >/dev/null

# Prints the day label's text, whether the list is shown, and the open days and locked days
# among the existing list items (by their titles), from a scene dump.
look() {  # dump
  python3 - "$1" <<'PY'
import json, sys
found = {"day": None, "list": None}
open_days, locked_days = [], []
def title(o):
    for c in o.get("children", []):
        if c["name"] == "Title":
            return c.get("text")
def lock_shown(o):
    return any(c["name"] == "Lock" and c["active"] for c in o.get("children", []))
def walk(o, shown):
    shown = shown and o["active"]
    if o["name"] == "DayText" and found["day"] is None:
        found["day"] = o.get("text")
    if o["name"] == "StageListBg":
        found["list"] = int(shown)
    if o["name"] == "StageItem" and o["active"] and "interactable" in o:
        t = title(o)
        if o["interactable"] and not lock_shown(o):
            open_days.append(t)
        elif not o["interactable"] and lock_shown(o):
            locked_days.append(t)
    for c in o.get("children", []):
        walk(c, shown)
for root in json.load(open(sys.argv[1]))["objects"]:
    walk(root, True)
print(f"day={found['day']} list={found['list']}")
print("open=" + ",".join(open_days))
print("locked=" + ",".join(locked_days[:3]))
PY
}

cat > pick.jsonl <<'JSON'
{"at":4.0,"dump":"before.json"}
{"at":4.2,"tap":"BtnStageListOpen"}
{"at":4.6,"dump":"open.json"}
{"at":4.8,"tap_text":"Day 3"}
{"at":5.2,"dump":"after.json"}
{"at":5.4,"quit":true}
JSON
give_consent data
"$game" --headless --data-dir data --settings nofill.json --script pick.jsonl --log pick.log --seconds 8 2>/dev/null \
  || fail "the pick script did not run to its end (see pick.log)"
look before.json > before.txt
look open.json > open.txt
look after.json > after.txt
expect_line before.txt "day=Day6 list=0"
expect_line open.txt "day=Day6 list=1"
expect_line open.txt "open=Day 1,Day 2,Day 3,Day 4,Day 5,Day 6"
expect_line open.txt "locked=Day 7,Day 8,Day 9"
expect_line after.txt "day=Day3 list=0"
expect_contains pick.log "_stageList.MaxCount: 200"
expect_contains pick.log "script: tap_text \"Day 3\""

# A locked day is not a button that can be tapped: the run stops with the script error status.
cat > locked.jsonl <<'JSON'
{"at":4.2,"tap":"BtnStageListOpen"}
{"at":4.8,"tap_text":"Day 8"}
{"at":5.4,"quit":true}
JSON
status=0
"$game" --headless --data-dir data --settings nofill.json --script locked.jsonl --log locked.log --seconds 8 2>/dev/null \
  || status=$?
[ "$status" = 3 ] || fail "tapping the locked Day 8 did not fail the script (exit $status)"

# Dragged far down, the list shows later days, and the earliest ones are gone.
cat > scroll.jsonl <<'JSON'
{"at":4.2,"tap":"BtnStageListOpen"}
{"at":4.6,"stroke":[[0.5,0.85],[0.5,0.75],[0.5,0.65],[0.5,0.55],[0.5,0.45],[0.5,0.35],[0.5,0.3]]}
{"at":5.0,"stroke":[[0.5,0.85],[0.5,0.75],[0.5,0.65],[0.5,0.55],[0.5,0.45],[0.5,0.35],[0.5,0.3]]}
{"at":6.5,"dump":"scrolled.json"}
{"at":6.6,"quit":true}
JSON
"$game" --headless --data-dir data --settings nofill.json --script scroll.jsonl --log scroll.log --seconds 8 2>/dev/null \
  || fail "the scroll script did not run to its end"
look scrolled.json > scrolled.txt
expect_line scrolled.txt "open="
grep -q "^locked=Day [1-9][0-9]" scrolled.txt || fail "the scrolled list does not start past Day 9: $(cat scrolled.txt)"
echo "stage list: ok"
