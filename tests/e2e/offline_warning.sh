#!/usr/bin/env bash
# The offline warning headless: with --offline it is up on the stage screen from the first physics
# steps on, and the stage can still be played beneath it.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

give_consent data
cat > offline.jsonl <<'JSON'
{"at":4.5,"dump":"playing.json"}
{"at":4.6,"stroke":"answer"}
{"at":6.0,"dump":"solved.json"}
{"at":6.1,"tap":"BtnNext"}
{"at":8.0,"quit":true}
JSON
"$game" --headless --offline --data-dir data --script offline.jsonl --log offline.log 2>/dev/null || fail "the offline run failed"
check='import json, sys
objects = {}
def walk(items):
    for o in items:
        objects[o["path"]] = o
        walk(o.get("children", []))
walk(json.load(open(sys.argv[1]))["objects"])
for path, want in (("NetworkChecker/OfflineWarning", True), ("Hud/BtnNext", sys.argv[2] == "solved")):
    o = objects.get(path)
    if o is None or o["active"] != want:
        sys.exit(path + (" missing" if o is None else " active=" + str(o["active"])))'
python3 -c "$check" playing.json playing || fail "while playing: $(python3 -c "$check" playing.json playing 2>&1)"
python3 -c "$check" solved.json solved || fail "once solved: $(python3 -c "$check" solved.json solved 2>&1)"
[ "$("$game" --data-dir data prefs get ClearedLevel)" = 1 ] || fail "the stage was not solved under the warning"
echo "offline warning: ok"
