#!/usr/bin/env bash
# A first-time player in the real window under Xvfb, with the real mouse only: the consent screen,
# the loading screen, the answer stroke of level 1 drawn with the mouse, Next, level 2, the stage list
# opened and closed, the settings opened and closed. Each step waits until the window shows what the
# headless game shows at that step (the same frames at the same size) and saves a screenshot.
# SHOTS_DIR, when set, keeps the screenshots.
set -euo pipefail
game="$(realpath "$1")"
source_dir="$(realpath "$2")"
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/window_lib.bash"

width=540
height=960
cat > journey.jsonl <<'JSON'
{"at":3.5,"dump":"consent.json"}
{"at":3.5,"screenshot":"consent.png"}
{"at":3.6,"tap":"BtnConsentOK"}
{"at":4.5,"dump":"stage1.json"}
{"at":4.5,"screenshot":"stage1.png"}
{"at":4.6,"stroke":"answer"}
{"at":7.0,"dump":"solved.json"}
{"at":7.0,"screenshot":"solved.png"}
{"at":7.1,"tap":"BtnNext"}
{"at":12.0,"dump":"stage2.json"}
{"at":12.0,"screenshot":"stage2.png"}
{"at":12.1,"tap":"BtnStageListOpen"}
{"at":13.0,"dump":"list.json"}
{"at":13.0,"screenshot":"list.png"}
{"at":13.1,"tap":"BtnStageListClose"}
{"at":14.0,"tap":"BtnSettingsOpen"}
{"at":15.0,"dump":"settings.json"}
{"at":15.0,"screenshot":"settings.png"}
{"at":15.1,"tap":"BtnSettingsClose"}
{"at":16.0,"screenshot":"closed.png"}
JSON
"$game" --headless --size "${width}x${height}" --data-dir data-headless --script journey.jsonl \
  --log headless.log >headless.out 2>&1 || fail "the headless journey exited $?"
grep -q 'loading scene Loading' headless.log || fail "the headless journey did not start at the loading scene"

# Ready when the window shows the rectangle of NAME (from DUMP) as the headless PNG does.
shows() {  # DUMP PNG NAME
  local x y w h off
  read -r x y w h <<< "$(rect_of "$1" "$3")"
  off="$(python3 "$x11" differing "$win" "$2" "$x" "$y" "$w" "$h")" || return 1
  [ $((off * 100)) -le $((w * h)) ]
}
click_on() {  # DUMP NAME
  local x y w h
  read -r x y w h <<< "$(rect_of "$1" "$2")"
  xdotool mousemove --window "$win" $((x + w / 2)) $((y + h / 2)) click 1
}
shot() { python3 "$x11" save "$win" "$width" "$height" "window_$1.png"; }
logged() { grep -q -- "$1" game.log; }

start_window game.log "$width" "$height" --data-dir data
wait_until 60 "the loading screen" logged 'loading scene Loading'
shot 0_loading
wait_until 60 "the consent screen" shows consent.json consent.png BtnConsentOK
shot 1_consent
logged 'consent given' && fail "consent was given before anyone clicked"
click_on consent.json BtnConsentOK
wait_until 20 "consent after the click" logged 'GDPRManager: consent given'

# Level 1's answer stroke (picture units 0..1000) in window pixels over the stage picture.
wait_until 30 "level 1 on screen" shows stage1.json stage1.png Picture
shot 2_level1
read -r px py pw ph <<< "$(rect_of stage1.json Picture)"
mapfile -t points < <(python3 - "$source_dir/assets/Stages/stages.json" "$px" "$py" "$pw" "$ph" <<'PY'
import json, sys
stage = json.load(open(sys.argv[1]))["stages"][0]
px, py, pw, ph = (float(v) for v in sys.argv[2:6])
for x, y in stage["answer_line"]:
    print(int(round(px + x * pw / 1000)), int(round(py + y * ph / 1000)))
PY
)
press_and_drag_through "${points[@]}"
xdotool mouseup 1
wait_until 20 "level 1 solved by the mouse stroke" logged 'level_end: {level: 1,'
wait_until 20 "Next" shows solved.json solved.png BtnNext
shot 3_solved
click_on solved.json BtnNext
wait_until 30 "level 2" shows stage2.json stage2.png BtnStageListOpen
shot 4_level2
logged 'level_end: {level: 2,' && fail "level 2 ended without a stroke"

click_on stage2.json BtnStageListOpen
wait_until 20 "the stage list" shows list.json list.png BtnStageListClose
shot 5_stage_list
click_on list.json BtnStageListClose
wait_until 20 "the stage list to close" shows stage2.json stage2.png BtnSettingsOpen
click_on stage2.json BtnSettingsOpen
wait_until 20 "the settings panel" shows settings.json settings.png BtnSettingsClose
shot 6_settings
click_on settings.json BtnSettingsClose
wait_until 20 "the settings panel to close" shows stage2.json closed.png BtnSettingsOpen
shot 7_back_to_level2

# The room opens from level 11: a first-time player at level 2 has no room button.
python3 - stage2.json <<'PY' || fail "the room button is up at level 2"
import json, sys
def find(o):
    if o["name"] == "BtnRoomOpen" and o.get("active", True): return o
    return next((f for c in o.get("children", []) for f in [find(c)] if f), None)
sys.exit(1 if any(find(r) for r in json.load(open(sys.argv[1]))["objects"]) else 0)
PY
if [ -n "${SHOTS_DIR:-}" ]; then mkdir -p "$SHOTS_DIR" && cp window_*.png "$SHOTS_DIR"/; fi
echo "window_journey: ok"
