#!/usr/bin/env bash
# Every authored stage passes the stage check; a broken copy of the content fails it, naming the stages
# and the listed strokes that no longer do what their list says.
set -euo pipefail
game="$1"
source_dir="$2"
source "$(dirname "$0")/lib.bash"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$game" check-stages > "$work/ok.txt" 2>&1 || { cat "$work/ok.txt"; fail "check-stages failed on the real stages"; }
expect_contains "$work/ok.txt" "all stages pass"

cp -r "$source_dir/assets" "$work/assets"
rm "$work/assets/Stages/004_After.svg"
python3 - "$work/assets/Stages/stages.json" <<'PY'
import json, sys
path = sys.argv[1]
data = json.load(open(path))
for s in data["stages"]:
    if s["Id"] == 3:
        s["distance_range"] = {"Min": 5000, "Max": 6000}   # the answer is far too short now
    if s["Id"] == 6:
        s["width_range"] = {"Min": 0, "Max": 2000}
        s["height_range"] = {"Min": 0, "Max": 2000}
        s["distance_range"] = {"Min": 0, "Max": 100000}
        s["answer_area"] = {"x": 0, "y": 0, "w": 1000, "h": 1000}   # now a scribble solves it
    if s["Id"] == 2:
        s["strokes_that_fail"] = [{"name": "the answer listed as wrong", "points": s["answer_line"]}]
        s["strokes_that_solve"] = [{"name": "a tap listed as right", "points": [s["answer_line"][0]]},
                                   {"name": "a stroke with no points", "points": []}]
# Only the broken stages are kept, so the second run plays four stages instead of all of them.
data["stages"] = [s for s in data["stages"] if s["Id"] in (2, 3, 4, 6)]
json.dump(data, open(path, "w"))
PY
set +e
DOODLEMERE_ASSETS="$work/assets" "$game" check-stages > "$work/bad.txt" 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "check-stages passed broken content"
expect_contains "$work/bad.txt" "stage 3: the answer stroke does not solve it"
expect_contains "$work/bad.txt" "stage 4: missing picture Stages/004_After"
expect_contains "$work/bad.txt" "stage 6: a scribble across the whole picture solves it"
expect_contains "$work/bad.txt" 'stage 2: the stroke "the answer listed as wrong" solves it'
expect_contains "$work/bad.txt" 'stage 2: the stroke "a tap listed as right" does not solve it'
expect_contains "$work/bad.txt" "stage 2: strokes_that_solve entry 1 is malformed"
echo "check-stages: ok"
