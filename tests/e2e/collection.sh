#!/usr/bin/env bash
# The collection screen, headless, on data directories prepared with the prefs tool and with the ad
# simulation's fill rate 0 (a rewarded request pays at once): a locked tile's face takes no tap; its
# ad button unlocks and selects the skin, both stored at once; the next run shows it unlocked, and
# its tile then selects it again after another skin was picked.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > nofill.json <<'JSON'
{"ad_simulation": {"fill_rate": 0, "failure_rate": 0, "init_seconds": 0.2, "latency_seconds": 0.3}}
JSON
play() {  # dir script log
  give_consent "$1"
  "$game" --headless --scene GameScene --data-dir "$1" --settings nofill.json --script "$2" --log "$3" 2>/dev/null
}
# The stored selection and the unlocked ids (ascending, comma-joined) from 'prefs dump'.
skins() {  # dir
  "$game" --data-dir "$1" prefs dump 2>/dev/null | python3 -c '
import base64, json, sys
store = json.load(sys.stdin)
data = base64.b64decode(store["PenSkinUnlockStates"])
# A CBOR array of [id, bool] pairs with small ids, as the game writes it.
count, pos, unlocked = data[0] - 0x80, 1, []
for _ in range(count):
    assert data[pos] == 0x82 and data[pos + 1] < 24, "unexpected encoding"
    if data[pos + 2] == 0xF5: unlocked.append(data[pos + 1])
    pos += 3
print("selected=%s unlocked=%s" % (store["PenSkinSelected"], ",".join(map(str, sorted(unlocked)))))'
}
expect_skins() {  # dir expected
  local got; got="$(skins "$1")"
  [ "$got" = "$2" ] || fail "$1: expected '$2', got '$got'"
}
# "active" of the named object inside the named tile, from a tree dump.
tile_part() {  # dump tile part
  python3 - "$@" <<'PY'
import sys
from scene_dump import find_in, find_object
dump, tile, part = sys.argv[1:]
t = find_object(dump, tile)
p = find_in(t, part) if t else None
print("missing" if p is None else str(p["active"]).lower())
PY
}

"$game" --data-dir d prefs set PenSkinSelected --int 0 >/dev/null
"$game" --data-dir d prefs set ClearedLevel --int 2 >/dev/null

# A locked tile's face cannot be tapped: the run ends on that action and nothing changes.
cat > locked.jsonl <<'JSON'
{"at":1.0,"tap":"BtnCollectionOpen"}
{"at":1.2,"tap":"BtnCollectionItem3"}
{"at":1.5,"quit":true}
JSON
status=0; play d locked.jsonl locked.log || status=$?
[ "$status" = 3 ] || fail "a locked tile took a tap (exit $status)"
expect_skins d "selected=0 unlocked=0"

# The ad button of the locked tile: paid at once, unlocked, selected and stored.
cat > unlock.jsonl <<'JSON'
{"at":1.0,"tap":"BtnCollectionOpen"}
{"at":1.1,"dump":"before.json"}
{"at":1.2,"tap":"BtnCollectionAd3"}
{"at":1.4,"dump":"after.json"}
{"at":1.5,"quit":true}
JSON
play d unlock.jsonl unlock.log || fail "the unlock run exited $?"
expect_contains unlock.log "Collection OnActivated"
expect_contains unlock.log "Collection OnActivated ShowReward"
expect_skins d "selected=3 unlocked=0,3"
[ "$(tile_part before.json CollectionItem3 LockSurface)" = true ] || fail "the tile was not locked before"
[ "$(tile_part after.json CollectionItem3 LockSurface)" = false ] || fail "the lock surface stayed after the unlock"

# The next run: the skin is still unlocked; pick the first skin, then the won one again by its tile.
cat > again.jsonl <<'JSON'
{"at":1.0,"tap":"BtnCollectionOpen"}
{"at":1.1,"dump":"again.json"}
{"at":1.2,"tap":"BtnCollectionItem0"}
{"at":1.3,"quit":true}
JSON
play d again.jsonl again.log || fail "the second run exited $?"
[ "$(tile_part again.json CollectionItem3 LockSurface)" = false ] || fail "the won skin shows locked after a restart"
expect_skins d "selected=0 unlocked=0,3"
sed -i 's/BtnCollectionItem0/BtnCollectionItem3/' again.jsonl
play d again.jsonl again2.log || fail "the won skin's tile could not be tapped"
expect_skins d "selected=3 unlocked=0,3"

# A skin on the second page, through its page.
cat > page2.jsonl <<'JSON'
{"at":1.0,"tap":"BtnCollectionOpen"}
{"at":1.1,"tap":"BtnCollectionPageNext"}
{"at":1.2,"tap":"BtnCollectionAd7"}
{"at":1.3,"tap":"BtnCollectionClose"}
{"at":1.4,"quit":true}
JSON
play d page2.jsonl page2.log || fail "the second page's run exited $?"
expect_skins d "selected=7 unlocked=0,3,7"
echo "collection: ok"
