#!/usr/bin/env bash
# The cross-promotion button headless: hidden while a stage is played (a tap on it cannot be made),
# shown with Next after a solve, and a tap opens the shown game's store page; a run that never taps
# it opens nothing. With one promoted game in the settings the page opened is that game's.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
assets="$2/assets"
enter_workdir

# The shipped promoted games' Android pages, one a line.
python3 -c 'import json,sys
for g in json.load(open(sys.argv[1]))["promoted_games"]:
    print(g["android"] if isinstance(g, dict) else g)' "$assets/settings.json" > pages.txt
[ "$(wc -l < pages.txt)" -ge 3 ] || fail "fewer than three promoted games in the shipped settings"

# 1. Solve, wait for Next, tap the button once.
give_consent tapped
cat > tapped.jsonl <<'JSON'
{"at":4.5,"stroke":"answer"}
{"at":6.2,"tap":"BtnCrossPromo"}
{"at":6.6,"quit":true}
JSON
"$game" --headless --data-dir tapped --script tapped.jsonl --log tapped.log 2>/dev/null || fail "the tapping run failed"
grep -o 'Opening URL: .*' tapped.log | sed 's/^Opening URL: //' > opened.txt
[ "$(wc -l < opened.txt)" = 1 ] || fail "expected one opened URL, got: $(cat opened.txt)"
grep -qxF -f pages.txt opened.txt || fail "opened $(cat opened.txt), which is no promoted game's page"

# 2. The same play without the tap opens nothing.
give_consent untapped
cat > untapped.jsonl <<'JSON'
{"at":4.5,"stroke":"answer"}
{"at":8.0,"quit":true}
JSON
"$game" --headless --data-dir untapped --script untapped.jsonl --log untapped.log 2>/dev/null || fail "the untapped run failed"
expect_contains untapped.log "idList: "
if grep -q 'Opening URL:' untapped.log; then fail "a URL was opened that the player did not tap"; fi

# 3. While the stage is being played the button is hidden: the tap is an action that cannot be made.
give_consent playing
printf '%s\n' '{"at":4.5,"tap":"BtnCrossPromo"}' > playing.jsonl
status=0
"$game" --headless --data-dir playing --script playing.jsonl --log playing.log 2>/dev/null || status=$?
[ "$status" = 3 ] || fail "tapping the hidden button exited $status, not 3"
if grep -q 'Opening URL:' playing.log; then fail "the hidden button opened a page"; fi

# 4. One promoted game: its page is the one opened.
page="https://play.example.com/store/apps/details?id=com.example.e2epromo"
printf '{"promoted_games": [{"name": "E2E Promo", "android": "%s", "ios": "https://apps.example.com/e2e", "clip": "maze"}]}\n' \
  "$page" > override.json
give_consent single
"$game" --headless --data-dir single --settings override.json --script tapped.jsonl --log single.log 2>/dev/null \
  || fail "the single-game run failed"
[ "$(grep -cF "Opening URL: $page" single.log)" = 1 ] || fail "the one promoted game's page was not opened once"
echo "cross promotion: ok"
