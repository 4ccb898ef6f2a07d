#!/usr/bin/env bash
# The consent screen on a fresh data directory, in Japanese: until BtnConsentOK is tapped nothing is
# tracked, no ad network starts, no remote settings are fetched and no stage is set up; after the tap
# the first level plays and is reported; the next start goes straight to the game.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

# Looks an object up in a scene dump by name: prints "active" or "inactive", or fails.
object_state() {  # dump name
  python3 - "$1" "$2" <<'PY'
import sys
from scene_dump import find_object
f = find_object(sys.argv[1], sys.argv[2])
if not f:
    sys.exit("no object " + sys.argv[2] + " in " + sys.argv[1])
print("active" if f["active"] else "inactive")
PY
}
analytics_lines() { cat data/analytics/*.jsonl 2>/dev/null | wc -l; }

# Eight seconds without an answer: well past the loading bar and every manager's start-up time.
cat > wait.jsonl <<'JSON'
{"at":7.9,"dump":"waiting.json"}
{"at":8.0,"quit":true}
JSON
"$game" --headless --lang ja --data-dir data --script wait.jsonl --log wait.log 2>/dev/null || fail "the waiting run exited $?"
[ "$(object_state waiting.json ConsentScreen)" = active ] || fail "no consent screen on a fresh data directory"
[ "$(object_state waiting.json BtnConsentOK)" = active ] || fail "no OK button"
expect_contains waiting.json "はじめる前に"
[ "$(analytics_lines)" = 0 ] || fail "analytics written before consent: $(cat data/analytics/*.jsonl)"
for started in "ad network: initialised" "RemoteConfig:" "level_end" "ShowBanner"; do
  if grep -qF -- "$started" wait.log; then fail "before consent the log shows '$started'"; fi
done
if "$game" --data-dir data prefs get GDPR_OK >/dev/null 2>&1; then fail "consent stored without a tap"; fi
[ "$(object_state waiting.json StageManager)" = inactive ] || fail "the stage flow runs before consent"

# OK, then the first level's answer.
cat > agree.jsonl <<'JSON'
{"at":6.0,"tap":"BtnConsentOK"}
{"at":8.0,"stroke":"answer"}
{"at":10.0,"dump":"agreed.json"}
{"at":10.5,"pause":true}
{"at":10.6,"quit":true}
JSON
"$game" --headless --lang ja --data-dir data --script agree.jsonl --log agree.log 2>/dev/null || fail "the agreeing run exited $?"
[ "$("$game" --data-dir data prefs get GDPR_OK)" = 0 ] || fail "consent not stored as 0"
[ "$("$game" --data-dir data prefs get ClearedLevel)" = 1 ] || fail "level 1 was not played after consent"
[ "$(object_state agreed.json ConsentScreen)" = inactive ] || fail "the consent screen stayed after OK"
[ "$(object_state agreed.json BtnNext)" = active ] || fail "no Next after the solve"
expect_contains agree.log "ad network: initialised"
expect_contains agree.log "RemoteConfig: all dependencies are available"
expect_contains data/analytics/events.jsonl '"event":"level_end"'
expect_contains data/analytics/progression.jsonl '"progression01":"Level_0001"'
expect_contains data/analytics/attribution.jsonl '"event":"connect"'
# The pause after playing left the eight reminders, in Japanese.
"$game" --data-dir data reminders >reminders.txt || fail "doodlemere reminders failed"
[ "$(grep -c '^fire_time=' reminders.txt)" = 8 ] || { cat reminders.txt >&2; fail "not eight reminders after the pause"; }
grep -m1 '^fire_time=' reminders.txt | grep -qF $'\ttitle=【だれもこの絵が描けない❗️😫】\t' ||
  fail "the first reminder reads: $(grep -m1 '^fire_time=' reminders.txt)"

# The next start: no screen, the game runs from its first frames.
cat > again.jsonl <<'JSON'
{"at":3.6,"dump":"again.json"}
{"at":3.65,"pause":false}
{"at":3.7,"quit":true}
JSON
"$game" --headless --lang ja --data-dir data --script again.jsonl --log again.log 2>/dev/null || fail "the third run exited $?"
[ "$(object_state again.json ConsentScreen)" = inactive ] || fail "the consent screen came back after consent"
[ "$(object_state again.json StageManager)" = active ] || fail "the stage flow is held back after consent"
"$game" --data-dir data reminders >reminders_after.txt || fail "doodlemere reminders failed"
[ "$(grep -c '^fire_time=' reminders_after.txt || true)" = 0 ] || fail "the resume left reminders: $(cat reminders_after.txt)"
echo "consent: ok"
