#!/usr/bin/env bash
# An interstitial from the gallery's Full ad button over the simulated network: its close button
# appears only after the close delay, and closing it runs the dismissed listeners once.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > settings.json <<'JSON'
{"ad_simulation": {"fill_rate": 1, "failure_rate": 0, "init_seconds": 0.2, "latency_seconds": 0.3,
                   "display_failure_rate": 0, "interstitial_close_delay_seconds": 2}}
JSON

# Before the delay there is no close button to tap: the script's tap fails with status 3.
cat > early.jsonl <<'JSON'
{"at":2.0,"tap":"BtnGalleryInterstitial"}
{"at":3.5,"tap":"BtnAdClose"}
JSON
status=0
"$game" --headless --scene gallery --data-dir data_early --settings settings.json --script early.jsonl \
  --log early.log 2>/dev/null || status=$?
[ "$status" = 3 ] || fail "a close button before the delay (exit $status)"
expect_contains early.log "BtnAdClose"

# After the delay it closes the ad; the gallery's dismissed listener runs once, and a tap under
# where the ad was reaches the game again.
cat > close.jsonl <<'JSON'
{"at":2.0,"tap":"BtnGalleryInterstitial"}
{"at":2.5,"tap_text":"Tap me"}
{"at":4.2,"tap":"BtnAdClose"}
{"at":5.0,"tap":"GalleryButton"}
{"at":5.5,"dump":"after.json"}
JSON
"$game" --headless --scene gallery --data-dir data_close --settings settings.json --script close.jsonl \
  --log close.log 2>/dev/null || fail "close run exited $?"
[ "$(grep -c 'Gallery interstitial dismissed' close.log)" = 1 ] || fail "dismissed listeners ran other than once"
expect_contains after.json '"text": "Rewards paid: 0 · ads closed: 1"'
# The tap at 2.5 s landed on the ad, not on the gallery's button; the one at 5 s did.
[ "$(grep -c 'Gallery button clicked' close.log)" = 1 ] || fail "the game took a tap through the ad"
echo "ads_interstitial: ok"
