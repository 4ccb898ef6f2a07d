#!/usr/bin/env bash
# Reminders outlive the run: a pause leaves the eight of it in <data>/reminders.json for
# `doodlemere reminders`, a resume leaves none, and a start from a reminder is counted. In a real
# window (under Xvfb) losing the input focus is the pause and getting it back the resume.
set -euo pipefail
game="$(realpath "$1")"
here="$(realpath "$(dirname "$0")")"
source "$here/lib.bash"
enter_workdir
export TZ=Asia/Tokyo

reminders() {  # data-dir out-file: the listing, failing the test on a non-zero status
  "$game" reminders --data-dir "$1" > "$2" 2> "$2.err" || { cat "$2.err" >&2; fail "reminders exited non-zero"; }
}
count_lines() { grep -c '^fire_time=' "$1" || true; }

cat > pause.jsonl <<'JSON'
{"at":4.5,"pause":true}
{"at":5.0,"quit":true}
JSON
cat > pause_resume.jsonl <<'JSON'
{"at":4.5,"pause":true}
{"at":4.8,"pause":false}
{"at":5.0,"quit":true}
JSON

# A pause in Japanese: eight reminders, the first with text 1, fire times 11 h 54 min on in local time.
before=$(date +%s)
give_consent ja
"$game" --headless --lang ja --data-dir ja --script pause.jsonl --log ja.log 2>/dev/null || fail "Japanese run failed"
after=$(date +%s)
reminders ja list.txt
[ "$(count_lines list.txt)" = 8 ] || { cat list.txt >&2; fail "expected eight reminders"; }
expect_contains list.txt "8 reminders in"
first=$(grep -m1 '^fire_time=' list.txt)
case "$first" in
  *$'\ttitle=【だれもこの絵が描けない❗️😫】\tbody=あなたは彼女を幸せにできますか❓❤️\t'*) ;;
  *) fail "first reminder reads: $first" ;;
esac
case "$first" in *$'\tchannel=regularly\t'*$'\tbadge=1\tsmall_icon=icon_s\tlarge_icon=icon_l') ;; *) fail "fields: $first" ;; esac
python3 - "$before" "$after" list.txt <<'PY' || fail "fire times are not 11 h 54 min ... 167 h 54 min after the pause"
import sys, datetime
before, after = int(sys.argv[1]), int(sys.argv[2])
lines = [l for l in open(sys.argv[3], encoding="utf-8") if l.startswith("fire_time=")]
times = [datetime.datetime.fromisoformat(l.split("\t")[0][len("fire_time="):]) for l in lines]
assert all(t.utcoffset() == datetime.timedelta(hours=9) for t in times), "not in the machine's zone"
for t, hours in zip(times, [12, 24, 48, 72, 96, 120, 144, 168]):
    at = t.timestamp() - (hours * 3600 - 360)
    assert before - 1 <= at <= after + 1, (t, hours)
PY
expect_contains ja.log "push: 168"

# A second run that pauses again replaces the set rather than adding to it.
"$game" --headless --lang ja --data-dir ja --script pause.jsonl 2>/dev/null || fail "second run failed"
reminders ja again.txt
[ "$(count_lines again.txt)" = 8 ] || fail "a second pause left $(count_lines again.txt) reminders"

# Coming back cancels them all, also those of the earlier run.
"$game" --headless --lang ja --data-dir ja --script pause_resume.jsonl 2>/dev/null || fail "resume run failed"
reminders ja none.txt
[ "$(count_lines none.txt)" = 0 ] || { cat none.txt >&2; fail "a resume left reminders"; }
expect_contains none.txt "0 reminders in"

# English by the system language.
give_consent en
"$game" --headless --lang en --data-dir en --script pause.jsonl 2>/dev/null || fail "English run failed"
reminders en en.txt
expect_contains en.txt $'title=【Many people have difficulty in drawing this picture❗️😫】\tbody=Can you make her happy❓❤️'

# A start from a reminder is counted once; a start from another channel is not.
give_consent from
"$game" --headless --data-dir from --seconds 4 --from-notification regularly --log from.log 2>/dev/null || fail "run from a reminder failed"
expect_contains from.log "Open From Notification"
[ "$("$game" prefs get CountFromNotification --data-dir from 2>/dev/null)" = 1 ] || fail "the start was not counted"
"$game" --headless --data-dir from --seconds 4 --from-notification news --log other.log 2>/dev/null || fail "run from another channel failed"
expect_contains other.log "Not Open From Notification"
[ "$("$game" prefs get CountFromNotification --data-dir from 2>/dev/null)" = 1 ] || fail "another channel's start was counted"

status=0
"$game" --headless --data-dir from --seconds 1 --from-notification "" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "an empty --from-notification exited $status, not 2"

# A planted link is never read or written through; the game goes on and schedules a fresh set.
mkdir -p planted
echo '{"keep": "me"}' > victim.json
ln -s "$work/victim.json" planted/reminders.json
give_consent planted
"$game" --headless --data-dir planted --script pause.jsonl --log planted.log 2>/dev/null || fail "run with a planted link failed"
expect_contains planted.log "cannot read"
[ "$(cat victim.json)" = '{"keep": "me"}' ] || fail "the link's target was changed"
[ ! -L planted/reminders.json ] || fail "the link is still there"
reminders planted planted.txt
[ "$(count_lines planted.txt)" = 8 ] || fail "no fresh reminders after a planted link"

# A damaged file: the listing fails with the reason, the game starts over with an empty schedule.
mkdir -p damaged && echo '{"version": 1, "notifications": [' > damaged/reminders.json
if "$game" reminders --data-dir damaged > damaged.txt 2> damaged.err; then fail "a damaged file was listed as fine"; fi
expect_contains damaged.err "is damaged"
give_consent damaged
"$game" --headless --data-dir damaged --script pause.jsonl 2>/dev/null || fail "run on a damaged file failed"
reminders damaged repaired.txt
[ "$(count_lines repaired.txt)" = 8 ] || fail "no reminders after a damaged file"

# The window: focus moved to the root window pauses, focus back on the game resumes.
(
  source "$here/window_lib.bash"
  give_consent data
  start_window window.log 540 960 --data-dir data
  # The manager's start-up check says the game scene is up.
  wait_until 60 "the game scene" grep -q "Not Open From Notification" window.log
  xdotool windowfocus --sync "$win"
  root="$(xdotool search --maxdepth 0 --name '' | sed -n 1p)"
  xdotool windowfocus --sync "$root"
  eight() { "$game" reminders --data-dir data 2>/dev/null | grep '^8 reminders in' >/dev/null; }
  wait_until 20 "eight reminders after the focus went" eight
  xdotool windowfocus --sync "$win"
  none() { "$game" reminders --data-dir data 2>/dev/null | grep '^0 reminders in' >/dev/null; }
  wait_until 20 "no reminders after the focus came back" none
)
echo "reminders: ok"
