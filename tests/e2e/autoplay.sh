#!/usr/bin/env bash
# The built-in player: on a fresh data directory it accepts consent, solves its levels with the answer
# strokes, taps Next and closes the interstitials, then prints its summary; --record writes a script
# whose replay on another fresh directory ends with the very same stored values.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"
enter_workdir

# Interstitials from the first cleared level on, every 20 s, always filled; page turns on.
cat > payload.json <<'JSON'
{"IsPagingAniActive": true, "InterstitialFirstShow": 1, "InterstitialInterval": 20}
JSON
printf '{"remote_config_url": "file://%s/payload.json", "ad_simulation": {"fill_rate": 1, "failure_rate": 0, "display_failure_rate": 0, "init_seconds": 0.2, "latency_seconds": 0.3, "interstitial_close_delay_seconds": 1}}\n' \
  "$work" > settings.json

"$game" --headless --autoplay 8 --data-dir played --settings settings.json --record session.jsonl \
  --log played.log >summary.txt 2>/dev/null || { cat summary.txt >&2; fail "autoplay exited $?"; }
grep -qE '^autoplay: 8 levels solved, 80 coins, [1-9][0-9]* ads seen, [0-9]+\.[0-9] s wall time$' summary.txt ||
  fail "unexpected summary: $(cat summary.txt)"
expect_contains played.log "GDPRManager: consent given"
"$game" --data-dir played prefs get ClearedLevel | grep -qx 8 || fail "ClearedLevel is not 8"
"$game" --data-dir played prefs get TotalCoin | grep -qx 80 || fail "TotalCoin is not 80"
ads="$(sed -E 's/.* ([0-9]+) ads seen.*/\1/' summary.txt)"
shown="$("$game" --data-dir played prefs get InterstitialShowTimes)"
[ "$shown" = "$ads" ] || fail "InterstitialShowTimes is $shown but the player closed $ads ads"
if grep -q '^ERROR' played.log; then fail "the autoplayed run logged errors: $(grep '^ERROR' played.log | head -n 3)"; fi

# The recording replays the same session.
grep -q '"tap_at"' session.jsonl || fail "the recording has no taps"
grep -q '"stroke"' session.jsonl || fail "the recording has no strokes"
tail -n 1 session.jsonl | grep -q '"quit":true' || fail "the recording does not end with the session's end"
"$game" --headless --data-dir replayed --settings settings.json --script session.jsonl --log replayed.log 2>/dev/null ||
  fail "the replay exited $?"
"$game" --data-dir played prefs dump >played.json
"$game" --data-dir replayed prefs dump >replayed.json
diff played.json replayed.json || fail "the replay stored other values than the recorded session"

# A level it cannot reach is an error, not a hang: --autoplay and --script exclude each other.
status=0
"$game" --headless --autoplay 2 --script session.jsonl --data-dir other 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "--autoplay with --script was accepted (exit $status)"
echo "autoplay: ok"
