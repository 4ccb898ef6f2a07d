#!/usr/bin/env bash
# The authored stage models pass the offline checker; a copy with a listed stroke that no longer does
# what its list says, a guide over a face and an eraser stage without listed rubs fails it, naming each.
set -euo pipefail
source_dir="$2"
source "$(dirname "$0")/lib.bash"
enter_workdir
checker="$source_dir/tools/stage_stats.py"

python3 "$checker" --assets "$source_dir/assets" > ok.txt 2>&1 || { cat ok.txt; fail "the stage models fail the checker"; }

python3 - "$source_dir/assets/Stages/stages.json" broken.json <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for s in data["stages"]:
    if s["Id"] == 2:   # the answer listed as wrong
        s["strokes_that_fail"] = [{"name": "the answer listed as wrong", "points": s["answer_line"]}]
    if s["Id"] == 1:   # the guide back over the child's face
        s["nav"] = {"x": 540, "y": 560, "radius": 60}
    if s["Id"] == 5:   # an eraser stage with nothing listed
        s.pop("strokes_that_solve", None)
json.dump(data, open(sys.argv[2], "w"))
PY
set +e
python3 "$checker" --assets "$source_dir/assets" --models broken.json > bad.txt 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "the checker passed broken models"
expect_contains bad.txt 'stage 2: "the answer listed as wrong" solves it'
expect_contains bad.txt "stage 1: the finger guide's finger covers the eyes of faces[0]"
expect_contains bad.txt "stage 5: an eraser stage lists thorough rubs in strokes_that_solve"
echo "stage models: ok"
