#!/usr/bin/env bash
# Remote settings from a file:// address: the fetched stage list is applied and kept for the next run
# without an address. (That "PushTimeDecreasing" in the payload changes nothing is a unit test.)
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > payload.json <<'JSON'
{"StageIdList": "3,1, 2,x,,5", "PushTimeDecreasing": 99, "IsPagingAniActive": false}
JSON
printf '{"remote_config_url": "file://%s/payload.json"}\n' "$work" > online.json

# Run 1: fetch, activate; the next stage after Next (and its coins' flight) is the list's second id (1).
cat > play.jsonl <<'JSON'
{"at":5.0,"stroke":"answer"}
{"at":7.0,"tap":"BtnNext"}
{"at":9.2,"dump":"after_next.json"}
{"at":9.3,"quit":true}
JSON
give_consent data
"$game" --headless --data-dir data --settings online.json --script play.jsonl --log online.log 2>/dev/null || fail "online run failed"
expect_contains online.log "----RC ApplyValue-----"
expect_contains online.log "idList: 4"
python3 - <<'PY' || fail "the second level does not show stage 1"
import json
def walk(o):
    yield o
    for c in o.get("children", []): yield from walk(c)
objects = [o for r in json.load(open("after_next.json"))["objects"] for o in walk(r)]
shown = [o["name"] for o in objects if o["name"].startswith("TelopBefore") and o["active"]]
assert shown == ["TelopBefore001"], shown
PY
[ -f data/remote_config.json ] || fail "activated values were not kept"

# Run 2: no address; the first apply already reads the activated list (4 entries).
cat > again.jsonl <<'JSON'
{"at":5.0,"stroke":"answer"}
{"at":7.0,"tap":"BtnNext"}
{"at":9.2,"quit":true}
JSON
rm data/prefs.sqlite3*
give_consent data
"$game" --headless --data-dir data --script again.jsonl --log offline.log 2>/dev/null || fail "second run failed"
expect_contains offline.log "idList: 4"
if grep -q "idList: 200" <(sed -n '/script: tap BtnNext/,$p' offline.log); then fail "the built-in list came back"; fi
echo "remote config: ok"
