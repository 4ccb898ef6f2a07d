#!/usr/bin/env bash
# The room from the stage screen, headless, on data directories prepared with 'prefs set': its
# button appears only once the level being played (cleared + 1) reaches RoomBtnFirstShow (11 built
# in); buying an item takes its price from TotalCoin, raises RoomLevel and shows the item; an item
# out of reach is had once per visit for a rewarded ad (none ready here, so it pays at once).
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > nofill.json <<'JSON'
{"ad_simulation": {"fill_rate": 0, "failure_rate": 0, "init_seconds": 0.2, "latency_seconds": 0.3}}
JSON
prepare() {  # dir cleared coins roomlevel
  "$game" --data-dir "$1" prefs set ClearedLevel --int "$2" >/dev/null
  "$game" --data-dir "$1" prefs set TotalCoin --int "$3" >/dev/null
  "$game" --data-dir "$1" prefs set RoomLevel --int "$4" >/dev/null
}
play() {  # dir script log
  give_consent "$1"
  "$game" --headless --data-dir "$1" --settings nofill.json --script "$2" --log "$3" --seconds 12 2>/dev/null
}
stored() {  # dir key
  "$game" --data-dir "$1" prefs get "$2"
}
# Prints "name=active" for each named object of a dump, active meaning shown on screen (the
# object and all its parents active), plus the buy button's label.
look() {  # dump names...
  python3 - "$@" <<'PY'
import json, sys
dump, names = sys.argv[1], sys.argv[2:]
found = {}
def walk(o, shown):
    shown = shown and o["active"]
    if o["name"] in names and o["name"] not in found:
        found[o["name"]] = shown
    if o["name"] == "NeedCoin" and "label" not in found:
        found["label"] = o.get("text", "")
    for c in o.get("children", []):
        walk(c, shown)
for root in json.load(open(dump))["objects"]:
    walk(root, True)
print(" ".join(f"{n}={int(found[n]) if n in found else 'missing'}" for n in names) + " label=" + str(found.get("label")))
PY
}
expect_look() {  # dump expected names...
  local dump="$1" expected="$2"; shift 2
  local got; got="$(look "$dump" "$@")"
  [ "$got" = "$expected" ] || fail "$dump: expected '$expected', got '$got'"
}

cat > open.jsonl <<'JSON'
{"at":4.5,"tap":"BtnRoomOpen"}
{"at":5.0,"quit":true}
JSON

# Playing level 10: no room button, so the tap cannot be carried out.
prepare early 9 500 0
status=0; play early open.jsonl early.log || status=$?
[ "$status" = 3 ] || fail "the room opened while playing level 10 (exit $status)"
expect_contains early.log "cleared: 9"
expect_contains early.log "roomfirst: 11"
! grep -q "ShowOpenBtnIfneed: True" early.log || fail "the button was shown at level 10"

# Playing level 11 with 250 coins and one item: the second costs 200; buying it leaves 50 and
# offers the third for an ad; the ad's item costs nothing; back at the stage screen after closing.
prepare ready 10 250 1
cat > buy.jsonl <<'JSON'
{"at":4.5,"tap":"BtnRoomOpen"}
{"at":4.8,"dump":"opened.json"}
{"at":5.0,"tap":"BtnBuy"}
{"at":6.5,"dump":"bought.json"}
{"at":7.0,"tap":"BtnBuy"}
{"at":7.5,"dump":"rewarded.json"}
{"at":8.0,"tap":"BtnRoomClose"}
{"at":8.3,"dump":"closed.json"}
{"at":8.5,"quit":true}
JSON
play ready buy.jsonl ready.log || fail "the purchase run exited $?"
expect_contains ready.log "ShowOpenBtnIfneed: True"
items="RoomPanel RoomItem1Rug RoomItem2Sofa RoomItem3Plant RoomBadge"
expect_look opened.json "RoomPanel=1 RoomItem1Rug=1 RoomItem2Sofa=0 RoomItem3Plant=0 RoomBadge=1 label=200" $items
expect_look bought.json "RoomPanel=1 RoomItem1Rug=1 RoomItem2Sofa=1 RoomItem3Plant=0 RoomBadge=0 label=Free" $items
expect_look rewarded.json "RoomPanel=1 RoomItem1Rug=1 RoomItem2Sofa=1 RoomItem3Plant=1 RoomBadge=0 label=400" $items
expect_look closed.json "RoomPanel=0 RoomItem1Rug=0 RoomItem2Sofa=0 RoomItem3Plant=0 RoomBadge=0 label=400" $items
"$game" --data-dir ready prefs dump > dump.json
python3 - dump.json <<'PY' || fail "prefs dump after the purchases: $(cat dump.json)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["TotalCoin"] == 50 and d["RoomLevel"] == 3, d
PY
grep -rqs '"buy_room_item_2"' ready/analytics || fail "no analytics event for item 2"
grep -rqs '"buy_room_item_3"' ready/analytics || fail "no analytics event for item 3"

# The next start shows the three bought items, and a tap on a disabled button changes nothing.
cat > again.jsonl <<'JSON'
{"at":4.5,"tap":"BtnRoomOpen"}
{"at":4.8,"dump":"again.json"}
{"at":5.0,"quit":true}
JSON
play ready again.jsonl again.log || fail "the second run exited $?"
expect_look again.json "RoomPanel=1 RoomItem1Rug=1 RoomItem2Sofa=1 RoomItem3Plant=1 RoomBadge=0 label=Free" $items
[ "$(stored ready TotalCoin)" = 50 ] || fail "TotalCoin changed by opening the room"

# A stored room level past the last item is played as a full room, with a warning, not a crash.
prepare broken 10 90000 42
play broken again.jsonl broken.log || fail "a stored room level of 42 ended the run with $?"
expect_contains broken.log "stored \"RoomLevel\" 42 is outside 0..8"
expect_look again.json "RoomPanel=1 RoomItem1Rug=1 RoomItem2Sofa=1 RoomItem3Plant=1 RoomBadge=0 label=900" $items
[ "$(stored broken RoomLevel)" = 42 ] || fail "the bad stored level was rewritten without a purchase"
echo "room: ok"
