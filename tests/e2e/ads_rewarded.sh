#!/usr/bin/env bash
# The rewarded flow from the gallery's Reward button, headless, over the simulated ad network:
# without fill it pays at once; with fill it pays only after the ad's reward event, from the frame
# routine (after every handler of the event has run); closing the ad early pays nothing.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

settings() {  # fill_rate
  cat > "settings_$1.json" <<JSON
{"ad_simulation": {"fill_rate": $1, "failure_rate": 0, "init_seconds": 0.2, "latency_seconds": 0.3,
                   "display_failure_rate": 0, "rewarded_seconds": 3, "interstitial_close_delay_seconds": 2}}
JSON
}
run() {  # name fill script
  settings "$2"
  "$game" --headless --scene gallery --data-dir "data_$1" --settings "settings_$2.json" --script "$3" \
    --log "$1.log" 2>/dev/null || fail "$1: run exited $?"
}
# Prints what a dump says: the payout label and whether a full-screen ad is up.
state() {  # dump.json
  python3 - "$1" <<'PY'
import json, sys
def walk(o):
    yield o
    for c in o.get("children", []):
        yield from walk(c)
objects = [o for root in json.load(open(sys.argv[1]))["objects"] for o in walk(root)]
label = next(o["text"] for o in objects if o["name"] == "AdCount")
overlay = any(o["name"] == "AdOverlay" and o["active"] for o in objects)
print(label.split(" ·")[0] + (" | ad up" if overlay else " | no ad"))
PY
}
expect_state() {  # dump expected
  local got; got="$(state "$1")"
  [ "$got" = "$2" ] || fail "$1: expected '$2', got '$got'"
}

# No fill: the request pays in the frame of the tap, with no ad and no reward event.
cat > nofill.jsonl <<'JSON'
{"at":2.0,"tap":"BtnGalleryReward"}
{"at":2.02,"dump":"nofill_after.json"}
JSON
run nofill 0 nofill.jsonl
expect_state nofill_after.json "Rewards paid: 1 | no ad"
! grep -q "RewardedAdReceivedReward" nofill.log || fail "a reward event without an ad"

# Fill: the ad counts down three seconds; the payout follows its reward event, once.
cat > fill.jsonl <<'JSON'
{"at":2.0,"tap":"BtnGalleryReward"}
{"at":2.5,"dump":"fill_showing.json"}
{"at":4.9,"dump":"fill_before_end.json"}
{"at":5.2,"dump":"fill_paid.json"}
{"at":5.5,"tap":"BtnAdClose"}
{"at":7.0,"dump":"fill_closed.json"}
JSON
run fill 1 fill.jsonl
expect_state fill_showing.json "Rewards paid: 0 | ad up"
expect_state fill_before_end.json "Rewards paid: 0 | ad up"
expect_state fill_paid.json "Rewards paid: 1 | ad up"
expect_state fill_closed.json "Rewards paid: 1 | no ad"
[ "$(grep -c 'Gallery reward paid' fill.log)" = 1 ] || fail "paid other than once"
# The payout comes after the last handler of the reward event (the manager's own), so it did not
# run inside the event.
python3 - fill.log <<'PY' || fail "payout not after the reward event"
import sys
lines = open(sys.argv[1]).read().splitlines()
def at(text): return next(i for i, l in enumerate(lines) if text in l)
assert at("RewardedAdReceivedReward") < at("OnRewardedAdReceivedRewardEvent") < at("Gallery reward paid"), lines
PY

# Closed before the end: nothing is paid, then or later.
cat > early.jsonl <<'JSON'
{"at":2.0,"tap":"BtnGalleryReward"}
{"at":3.0,"tap":"BtnAdClose"}
{"at":8.0,"dump":"early_after.json"}
JSON
run early 1 early.jsonl
expect_state early_after.json "Rewards paid: 0 | no ad"
! grep -q "RewardedAdReceivedReward" early.log || fail "an ad closed early raised its reward"
echo "ads_rewarded: ok"
