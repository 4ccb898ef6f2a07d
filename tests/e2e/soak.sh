#!/usr/bin/env bash
# Soak: the built-in player solves 300 levels headless with page turns on, an interstitial after
# nearly every level, and a simulated network that fills half the requests and fails loads and
# displays on purpose. Afterwards nothing went wrong that the run did not provoke, every level and
# coin is stored, every shown interstitial is counted, and memory has stayed flat.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"
enter_workdir
levels=300

cat > payload.json <<'JSON'
{"IsPagingAniActive": true, "InterstitialFirstShow": 1, "InterstitialInterval": 3}
JSON
printf '{"remote_config_url": "file://%s/payload.json", "ad_simulation": {"fill_rate": 0.5, "failure_rate": 0.2, "display_failure_rate": 0.2, "init_seconds": 0.2, "latency_seconds": 0.3, "interstitial_close_delay_seconds": 1}}\n' \
  "$work" > settings.json

"$game" --headless --autoplay "$levels" --data-dir data --settings settings.json --log soak.log \
  >summary.txt 2>/dev/null || { cat summary.txt >&2; tail -n 20 soak.log >&2; fail "the soak run exited $?"; }
cat summary.txt

# Failed loads and displays are provoked and handled quietly; anything logged as an error is not.
if grep -q '^ERROR' soak.log; then fail "errors in the soak run: $(grep '^ERROR' soak.log | sort | uniq -c | head -n 5)"; fi

[ "$("$game" --data-dir data prefs get ClearedLevel)" = "$levels" ] || fail "ClearedLevel is not $levels"
# The player buys nothing, so every level's 10 coins are there.
[ "$("$game" --data-dir data prefs get TotalCoin)" = "$((10 * levels))" ] || fail "TotalCoin is not $((10 * levels))"

# Each closed interstitial sends "inst_shown".
shows="$(grep -c '"event":"inst_shown"' data/analytics/events.jsonl || true)"
stored="$("$game" --data-dir data prefs get InterstitialShowTimes)"
[ "$shows" -gt 0 ] || fail "no interstitial was shown"
[ "$stored" = "$shows" ] || fail "InterstitialShowTimes is $stored but the analytics files show $shows interstitials"
grep -qE " $shows ads seen" summary.txt || fail "the player closed other than the $shows interstitials shown: $(cat summary.txt)"

at30="$(sed -nE 's/.*autoplay: 30 levels solved, resident memory ([0-9]+) KiB/\1/p' soak.log)"
atEnd="$(sed -nE "s/.*autoplay: $levels levels solved, resident memory ([0-9]+) KiB/\\1/p" soak.log)"
[ -n "$at30" ] && [ -n "$atEnd" ] || fail "the run logged no resident memory at 30 and $levels levels"
echo "resident memory: $at30 KiB after 30 levels, $atEnd KiB after $levels"
[ $((atEnd * 100)) -le $((at30 * 105)) ] || fail "memory grew from $at30 KiB to $atEnd KiB (more than 5 %)"
echo "soak: ok"
