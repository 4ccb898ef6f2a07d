#!/usr/bin/env bash
# The rating card headless on fresh data: four levels with the answer stroke and Next; the card comes
# with level 4's Next. A low rating opens the feedback mail, a high one (on a game started at level 4)
# the store page; each run opens exactly what was tapped, and the request is stored as made.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

# Four seconds a level, as in the five-level run; Next shows about a second after each solve.
cat > low.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
{"at":6.0,"tap":"BtnNext"}
{"at":8.2,"stroke":"answer"}
{"at":10.0,"tap":"BtnNext"}
{"at":12.2,"stroke":"answer"}
{"at":13.7,"tap":"BtnSkinGet"}
{"at":14.0,"tap":"BtnNext"}
{"at":16.2,"stroke":"answer"}
{"at":16.9,"dump":"before.json"}
{"at":17.8,"dump":"card.json"}
{"at":17.9,"tap":"Star5"}
{"at":18.0,"screenshot":"stars5.png"}
{"at":18.1,"tap":"Star2"}
{"at":18.2,"screenshot":"stars2.png"}
{"at":18.3,"dump":"chosen.json"}
{"at":18.4,"tap":"BtnRatingSubmit"}
{"at":18.6,"dump":"after.json"}
{"at":18.8,"tap":"BtnNext"}
{"at":21.5,"dump":"day5.json"}
{"at":21.6,"quit":true}
JSON
give_consent low
"$game" --headless --size 540x960 --data-dir low --script low.jsonl --log low.log 2>/dev/null ||
  fail "the low-rating run exited $?"

python3 - <<'PY' || fail "the rating card along the low-rating run is not as expected"
from scene_dump import find_object as find, shown
assert find("before.json", "DayText")["text"] == "Day4"
assert not shown("before.json", "StarPanel"), "the card came before Next"
assert shown("card.json", "BtnNext"), "Next is not shown"
assert shown("card.json", "StarPanel"), "no rating card after level 4's Next"
for i in range(1, 6):
    assert shown("card.json", "Star%d" % i), i
assert shown("chosen.json", "BtnRatingSubmit")
assert not shown("after.json", "StarPanel"), "the card stayed after submit"
assert find("day5.json", "DayText")["text"] == "Day5", "Next did not go on after the card"
PY

[ "$(grep -c 'Opening URL:' low.log)" = 1 ] || fail "the low rating opened $(grep -c 'Opening URL:' low.log) URLs"
grep -q 'Opening URL: mailto:support@doodlemere.example.com?subject=Doodlemere&body=%0A%0A-----------------------------%0A%0ADevice%20%20%20%3A%20' low.log ||
  fail "no feedback mail to the support address: $(grep 'Opening URL' low.log)"
expect_contains low.log 'Ver%20%20%20%20%20%20%3A%200.3.4%0ALanguage%20%3A%20'
expect_contains low.log 'ShowReviewCoroutine End'
[ "$("$game" --data-dir low prefs get ALREADY_RATED)" = 1 ] || fail "the request is not stored as made"

# A game started at level 4 (three cleared): a high rating opens the store page and nothing else.
cat > high.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
{"at":5.8,"tap":"Star4"}
{"at":5.9,"tap":"BtnRatingSubmit"}
{"at":6.2,"tap":"BtnNext"}
{"at":9.0,"quit":true}
JSON
give_consent high
"$game" --data-dir high prefs set ClearedLevel --int 3 >/dev/null
"$game" --headless --size 540x960 --data-dir high --script high.jsonl --log high.log 2>/dev/null ||
  fail "the high-rating run exited $?"
[ "$(grep -c 'Opening URL:' high.log)" = 1 ] || fail "the high rating opened $(grep -c 'Opening URL:' high.log) URLs"
expect_contains high.log 'Opening URL: https://play.example.com/store/apps/details?id=com.example.doodlemere'
[ "$("$game" --data-dir high prefs get ALREADY_RATED)" = 1 ] || fail "the request is not stored as made"

# Asked once: the same installation's next Next at level 4 (a replay) brings no card.
cat > again.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
{"at":5.8,"dump":"again.json"}
{"at":5.9,"quit":true}
JSON
"$game" --data-dir high prefs set ClearedLevel --int 3 >/dev/null
"$game" --headless --size 540x960 --data-dir high --script again.jsonl --log again.log 2>/dev/null ||
  fail "the second run exited $?"
python3 - <<'PY' || fail "a card came after the request was made"
from scene_dump import find_object as find
assert find("again.json", "DayText")["text"] == "Day4"
assert find("again.json", "BtnNext")["active"], "Next is not shown"
assert not find("again.json", "StarPanel")["active"], "the card came again"
PY
if grep -q 'ShowReviewCoroutine' again.log; then fail "the review was requested a second time"; fi
if grep -q 'Opening URL:' again.log; then fail "a URL was opened that the player did not tap"; fi

if [ -n "${DOODLEMERE_SHOTS:-}" ]; then cp stars2.png stars5.png "$DOODLEMERE_SHOTS"/; fi
echo "rating: ok"
