#!/usr/bin/env bash
# The stage screen in a letterboxed window, played with the real mouse and keyboard: Esc changes nothing
# and never quits; the arrow hides while the pen is drawn over the game and comes back over the bars;
# the answer stroke drawn through the letterbox solves the stage; SIGTERM right after ends the game
# promptly with the cleared level stored.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/window_lib.bash"

width=1280
height=720
read -r fbw fbh offx offy <<< "$(game_area "$width" "$height")"
echo '{"at":1.5,"dump":"stage.json"}' > dump.jsonl
give_consent data-headless
"$game" --headless --scene GameScene --size "${width}x${height}" --seconds 2 --script dump.jsonl \
  --screenshot headless.png --data-dir data-headless > headless.out 2>&1 || fail "headless stage run exited $?"
read -r px py pw ph <<< "$(rect_of stage.json Picture)"
read -r dx dy dw dh <<< "$(rect_of stage.json DayText)"

give_consent data
start_window game.log "$width" "$height" --scene GameScene --data-dir data
shows_day() { [ "$(python3 "$x11" differing "$win" headless.png $((dx + offx)) $((dy + offy)) "$dw" "$dh")" -eq 0 ]; }
wait_until 60 "the stage in the window" shows_day

# Esc on the stage screen: the game stays, still on the stage (the day label unchanged).
xdotool mousemove --window "$win" $((offx + fbw / 2)) $((offy + fbh - 20))
for _ in 1 2 3; do xdotool key --window "$win" Escape; sleep 0.2; done
kill -0 "$game_pid" 2>/dev/null || fail "Esc on the stage screen ended the game"
shows_day || fail "Esc on the stage screen changed the stage"

# The stage's answer stroke (picture units 0…1000 from stages.json) in window pixels through the letterbox.
mapfile -t points < <(python3 - "$2/assets/Stages/stages.json" "$px" "$py" "$pw" "$ph" "$offx" "$offy" <<'PY'
import json, sys
stage = json.load(open(sys.argv[1]))["stages"][0]
px, py, pw, ph, ox, oy = (float(v) for v in sys.argv[2:8])
for x, y in stage["answer_line"]:
    print(int(round(ox + px + x * pw / 1000)), int(round(oy + py + y * ph / 1000)))
PY
)
cursor() { python3 "$x11" cursor; }
[ "$(cursor)" = "shown" ] || fail "the arrow is hidden before anything is drawn"
draw_answer() { press_and_drag_through "${points[@]}"; }
draw_answer
pen_hides_arrow() { [ "$(cursor)" = "blank" ]; }
wait_until 10 "the arrow to hide while the pen draws" pen_hides_arrow
xdotool mouseup 1
solved() { grep -q 'draw result:' game.log; }
wait_until 20 "the stroke's result" solved

# Drawing again and leaving the game for the bar: the arrow comes back there. The stroke starts on the
# card's lower part, above the banner along the bottom.
low=$((offy + fbh * 7 / 10))
xdotool mousemove --window "$win" $((offx + fbw / 2)) "$low" mousedown 1
wait_until 10 "the arrow to hide for the second stroke" pen_hides_arrow
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$win" $((offx + fbw / 2 - step * 60)) "$low"
  sleep 0.03
done
arrow_back() { [ "$(cursor)" = "shown" ]; }
wait_until 10 "the arrow over the left bar" arrow_back
xdotool mouseup 1

# SIGTERM: the game leaves promptly and cleanly, and the level cleared just before is in the store.
sleep 0.3
start="$(now)"
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
elapsed_ms=$((($(now) - start) / 1000))
game_pid=""
echo "SIGTERM to exit: ${elapsed_ms} ms"
[ "$status" -eq 0 ] || fail "the game exited with status $status on SIGTERM"
# Well under a second even on a busy machine (a sanitizer build's own exit takes longer); a wait for
# the frame loop or a worker is not prompt.
limit_ms=1000
ldd "$game" 2>/dev/null | grep 'lib[at]san' >/dev/null && limit_ms=3000
[ "$elapsed_ms" -lt "$limit_ms" ] || fail "the game took ${elapsed_ms} ms to exit on SIGTERM (limit ${limit_ms} ms)"
expect_contains game.log "Quit requested by signal 15"
expect_contains game.log "draw result:"
[ "$("$game" --data-dir data prefs get ClearedLevel)" = "1" ] || fail "ClearedLevel is not 1 after SIGTERM"

# The same while another process holds the store's write lock: the cleared level waits in memory, and
# SIGTERM still ends the game on the path that writes it once the lock is gone.
give_consent data-locked
start_window locked.log "$width" "$height" --scene GameScene --data-dir data-locked
shows_day_locked() { [ "$(python3 "$x11" differing "$win" headless.png $((dx + offx)) $((dy + offy)) "$dw" "$dh")" -eq 0 ]; }
wait_until 60 "the stage in the second window" shows_day_locked
python3 - data-locked/prefs.sqlite3 <<'PY' &
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)
db.execute("BEGIN IMMEDIATE")  # the write lock: the game's writes wait or stay pending
open("locked", "w").close()
while not os.path.exists("release"):
    time.sleep(0.02)
db.execute("COMMIT")
PY
helper_pid=$!
locked() { [ -e locked ]; }
wait_until 10 "the store lock" locked
draw_answer
xdotool mouseup 1
solved_locked() { grep -q 'draw result:' locked.log; }
wait_until 20 "the stroke's result with the store locked" solved_locked
sleep 0.5
kill -TERM "$game_pid"
sleep 0.3
kill -0 "$game_pid" 2>/dev/null || fail "the game ended without waiting for the store's lock"
touch release
wait "$helper_pid" || fail "the process holding the store lock failed"
helper_pid=""
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with status $status on SIGTERM with the store locked"
[ "$("$game" --data-dir data-locked prefs get ClearedLevel)" = "1" ] ||
  fail "the cleared level pending behind the lock was lost on SIGTERM"
echo "window stage: ok"
