#!/usr/bin/env bash
# Five levels played headless on a fresh data directory with the answer stroke and Next: each Next
# pays 10 coins, level 3 wins a pen skin (its panel is closed before Next), level 5 is held until
# the interstitial interval has passed, so its Next brings an interstitial whose closing sets Day6 up.
# The rating card that level 4's Next brings is closed with Not now, so no page is opened.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

# Four seconds a level: the stroke, Next one second after the solve, then the diamonds' flight.
cat > play.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
{"at":6.0,"tap":"BtnNext"}
{"at":8.2,"stroke":"answer"}
{"at":10.0,"tap":"BtnNext"}
{"at":12.2,"stroke":"answer"}
{"at":13.6,"dump":"present.json"}
{"at":13.7,"tap":"BtnSkinGet"}
{"at":14.0,"tap":"BtnNext"}
{"at":16.2,"stroke":"answer"}
{"at":17.8,"tap":"BtnRatingNotNow"}
{"at":18.0,"tap":"BtnNext"}
{"at":20.2,"stroke":"answer"}
{"at":21.5,"dump":"solved5.json"}
{"at":36.0,"tap":"BtnNext"}
{"at":38.5,"dump":"ad.json"}
{"at":44.0,"tap":"BtnAdClose"}
{"at":44.3,"dump":"day6.json"}
{"at":44.4,"quit":true}
JSON
give_consent data
"$game" --headless --data-dir data --script play.jsonl --log game.log 2>/dev/null || fail "script run exited $?"

python3 - <<'PY' || fail "the screens along the way are not as expected"
from scene_dump import find_object as find, shown as active
assert active("present.json", "SkinGetPanel"), "no skin panel after the first clear of level 3"
assert find("solved5.json", "DayText")["text"] == "Day5"
assert find("solved5.json", "TotalCoinText")["text"] == "40", find("solved5.json", "TotalCoinText")
assert active("ad.json", "AdOverlay"), "no interstitial after level 5"
assert find("ad.json", "DayText")["text"] == "Day5", "the next stage came before the ad closed"
assert not active("day6.json", "AdOverlay")
assert find("day6.json", "DayText")["text"] == "Day6", find("day6.json", "DayText")
assert find("day6.json", "TotalCoinText")["text"] == "50"
PY

"$game" --data-dir data prefs dump > prefs.json
python3 - <<'PY' || fail "stored values after five levels"
import json
p = json.load(open("prefs.json"))
assert p["TotalCoin"] == 50, p["TotalCoin"]
assert p["ClearedLevel"] == 5, p["ClearedLevel"]
assert p["InterstitialShowTimes"] == 1, p.get("InterstitialShowTimes")
assert p["PenSkinSelected"] != 0, "the skin won at level 3 is not in use"
PY

python3 - <<'PY' || fail "analytics after five levels"
import json
def lines(name):
    return [json.loads(l) for l in open("data/analytics/" + name) if l.strip()]
events = lines("events.jsonl")
ends = [e["params"] for e in events if e["event"] == "level_end"]
assert [int(e["level"]) for e in ends] == [1, 2, 3, 4, 5], ends
assert len({e["stage_name"] for e in ends}) == 1, ends
names = [e["event"] for e in events]
assert names.count("level_5") == 1, names
assert names.count("inst_times_1") == 1 and names.count("inst_shown") == 1, names
progress = json.dumps(lines("progression.jsonl"))
for level in range(1, 6):
    assert "Level_%04d" % level in progress, level
PY

[ "$(grep -c 'level_end: {level: ' game.log)" = 10 ] || fail "each solve is not reported once to each sender"
if grep -q 'Opening URL:' game.log; then fail "a URL was opened that the player did not tap"; fi
echo "play five levels: ok"
