#!/usr/bin/env bash
# Frame times of page turns in a real window: under a private Xvfb, with page turns switched on through a
# file:// remote-settings payload, solves TURNS stages in a row with the real mouse (answer stroke, Next,
# the page turn), ends the game with SIGTERM and prints the game's own "frame times:" line.
# A measurement, not a test; use a release build:
#   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release -DDOODLEMERE_BENCH=OFF && cmake --build build/rel
#   bench/window_turns.sh build/rel/doodlemere [SOURCE_DIR] [TURNS] [WIDTHxHEIGHT]
set -euo pipefail
game="$(realpath "$1")"
src="$(realpath "${2:-$(dirname "$0")/..}")"
turns="${3:-10}"
size="${4:-720x1280}"
width="${size%x*}"
height="${size#*x}"
source "$src/tests/e2e/lib.bash"
source "$src/tests/e2e/window_lib.bash"
read -r fbw fbh offx offy <<< "$(game_area "$width" "$height")"

# Stages in the catalogue's order, so level N is the catalogue's N-th stage (wrapping round), whatever
# order the built-in list has; no interstitial comes between the stages of this run.
stage_ids="$(python3 -c 'import json, sys; print(",".join(str(s["Id"]) for s in json.load(open(sys.argv[1]))["stages"]))' \
  "$src/assets/Stages/stages.json")"
printf '{"IsPagingAniActive": true, "StageIdList": "%s", "InterstitialFirstShow": 100000}\n' "$stage_ids" > payload.json
printf '{"remote_config_url": "file://%s/payload.json"}\n' "$work" > online.json

# A headless run at the same size gives the layout and the look of the stage screen with Next shown, and
# of the new-pen present that a solved stage may bring up (the third, today) with its Get button.
cat > reference.jsonl <<'JSON'
{"at":4.1,"screenshot":"stage.png"}
{"at":4.2,"stroke":"answer"}
{"at":6.1,"dump":"solved.json"}
{"at":6.1,"screenshot":"solved.png"}
{"at":6.3,"tap":"BtnNext"}
{"at":9.0,"stroke":"answer"}
{"at":12.0,"tap":"BtnNext"}
{"at":15.0,"stroke":"answer"}
{"at":18.5,"dump":"present.json"}
{"at":18.5,"screenshot":"present.png"}
JSON
give_consent data-headless
"$game" --headless --size "$size" --seconds 18.7 --script reference.jsonl --data-dir data-headless \
  --settings online.json > headless.out 2>&1 || fail "the headless reference run exited $?"
read -r px py pw ph <<< "$(rect_of solved.json Picture)"
read -r nx ny nw nh <<< "$(rect_of solved.json BtnNext)"
read -r dx dy dw dh <<< "$(rect_of solved.json DayText)"
gx="" gy="" gw="" gh=""
if grep -q '"name": "BtnSkinGet"' present.json && rect_of present.json BtnSkinGet > get.txt 2>/dev/null; then
  read -r gx gy gw gh < get.txt
fi

# Every answer stroke of the run in window pixels: "x y" lines, an empty line after each stage.
python3 - "$src/assets/Stages/stages.json" "$turns" "$px" "$py" "$pw" "$ph" "$offx" "$offy" > strokes.txt <<'PY'
import json, sys
stages = json.load(open(sys.argv[1]))["stages"]
turns = int(sys.argv[2])
px, py, pw, ph, ox, oy = (float(v) for v in sys.argv[3:9])
for level in range(1, turns + 1):
    for x, y in stages[(level - 1) % len(stages)]["answer_line"]:
        print(int(round(ox + px + x * pw / 1000)), int(round(oy + py + y * ph / 1000)))
    print()
PY

# The game paces its frames itself (it sleeps to the next frame's deadline, outside the measured work).
give_consent data
# Asked for a rating already: the card that follows level 4's Next would take the click meant for Next.
"$game" --data-dir data prefs set ALREADY_RATED --int 1 >/dev/null
start_window game.log "$width" "$height" --data-dir data --settings online.json
settings_applied() { grep -q -- '----RC ApplyValue-----' game.log; }
wait_until 60 "the remote settings" settings_applied
shows_stage() { [ "$(python3 "$x11" differing "$win" stage.png $((dx + offx)) $((dy + offy)) "$dw" "$dh")" -eq 0 ]; }
wait_until 60 "the first stage in the window" shows_stage

# Next (or the present's Get) is shown once most of its inside looks as in the reference (confetti may
# fall across it).
looks_as() {  # PNG X Y W H: most of the inside of the rectangle looks as in the reference
  local inset_x=$(($4 / 6))
  local inset_y=$(($5 / 4))
  local area=$((($4 - 2 * inset_x) * ($5 - 2 * inset_y)))
  local differing
  differing="$(python3 "$x11" differing "$win" "$1" $((offx + $2 + inset_x)) $((offy + $3 + inset_y)) \
    $(($4 - 2 * inset_x)) $(($5 - 2 * inset_y)))"
  [ "$differing" -lt $((area / 10)) ]
}
next_shown() { looks_as solved.png "$nx" "$ny" "$nw" "$nh"; }
present_shown() { [ -n "$gx" ] && looks_as present.png "$gx" "$gy" "$gw" "$gh"; }
next_or_present() { next_shown || present_shown; }
count_of() { grep -c -- "$1" game.log || true; }
# The back of the turning page is plain paper (251, 246, 236): seen in the window part way through a turn.
paper_seen() {
  python3 "$x11" save "$win" "$width" "$height" mid.png
  python3 - mid.png <<'PY'
import struct, sys, zlib
blob = open(sys.argv[1], "rb").read()
width, height = struct.unpack(">II", blob[16:24])
idat, pos = b"", 8
while pos < len(blob):
    length, kind = struct.unpack_from(">I4s", blob, pos)
    if kind == b"IDAT": idat += blob[pos + 8:pos + 8 + length]
    pos += 12 + length
raw, stride = zlib.decompress(idat), width * 3 + 1  # written unfiltered, RGB
paper = 0
for y in range(0, height, 4):
    row = raw[y * stride + 1:(y + 1) * stride]
    for x in range(0, width, 4):
        r, g, b = row[3 * x:3 * x + 3]
        paper += max(abs(r - 251), abs(g - 246), abs(b - 236)) <= 1
sys.exit(0 if paper > 100 else 1)
PY
}

mapfile -t lines < strokes.txt
line=0
seen=0
presents=0
started=$(count_of 'idList:')  # one line each time a stage is set up
for turn in $(seq 1 "$turns"); do
  stroke=()
  while [ -n "${lines[$line]}" ]; do
    stroke+=("${lines[$line]}")
    line=$((line + 1))
  done
  line=$((line + 1))
  press_and_drag_through "${stroke[@]}"
  xdotool mouseup 1
  drawn() { [ "$(count_of 'draw result:')" -ge "$turn" ]; }
  wait_until 20 "the stroke's result on stage $turn" drawn
  wait_until 20 "Next on stage $turn (the stroke did not solve it?)" next_or_present
  if ! next_shown && present_shown; then
    xdotool mousemove --window "$win" $((offx + gx + gw / 2)) $((offy + gy + gh / 2)) click 1
    presents=$((presents + 1))
    wait_until 20 "Next on stage $turn after the present" next_shown
  fi
  xdotool mousemove --window "$win" $((offx + nx + nw / 2)) $((offy + ny + nh / 2)) click 1
  next_stage() { [ "$(count_of 'idList:')" -ge $((started + turn)) ]; }
  wait_until 20 "stage $((turn + 1)) after Next" next_stage
  sleep 0.4
  if paper_seen; then seen=$((seen + 1)); fi
  # Out of the way of the next stroke, and the rest of the turn.
  xdotool mousemove --window "$win" $((offx + fbw / 2)) $((offy + fbh - 5))
  sleep 1.6
done

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with status $status on SIGTERM"
if grep -q "no page-turn book\|WARNING.*StageFlip\|WARNING.*BookInfinity" game.log; then
  fail "the book complained: $(grep -m1 'page-turn\|StageFlip\|BookInfinity' game.log)"
fi
expect_contains game.log "frame times:"
echo "window turns: $turns stages solved at ${width}x${height}, the turning page seen part way in $seen of them," \
  "$presents new-pen presents taken"
grep -o 'frame times:.*' game.log | tail -n 1
