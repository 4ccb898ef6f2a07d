#!/usr/bin/env bash
# What an idle stage costs in a real window: under a private Xvfb the game shows the first stage while
# nobody touches it; the script reads the game's and the X server's CPU time from /proc over SECONDS
# seconds and prints them as a share of one core, then ends the game with SIGTERM and prints the game's
# own "frame times:" line (its frame count over the run tells whether the animations still ran at 60 fps).
# A measurement, not a test; use a release build:
#   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release -DDOODLEMERE_BENCH=OFF && cmake --build build/rel
#   bench/window_idle.sh build/rel/doodlemere [SOURCE_DIR] [SECONDS] [WIDTHxHEIGHT]
set -euo pipefail
game="$(realpath "$1")"
src="$(realpath "${2:-$(dirname "$0")/..}")"
seconds="${3:-10}"
size="${4:-720x1280}"
width="${size%x*}"
height="${size#*x}"
source "$src/tests/e2e/lib.bash"
source "$src/tests/e2e/window_lib.bash"
read -r fbw fbh offx offy <<< "$(game_area "$width" "$height")"

# A headless run at the same size gives the look of the stage's day label, to know when the window shows it.
echo '{"at":1.5,"dump":"stage.json"}' > dump.jsonl
give_consent data-headless
"$game" --headless --size "$size" --seconds 2 --script dump.jsonl --screenshot headless.png \
  --data-dir data-headless --scene GameScene > headless.out 2>&1 || fail "the headless reference run exited $?"
read -r dx dy dw dh <<< "$(rect_of stage.json DayText)"

# As the player sees it: the window paces itself, vsync or not (Xvfb has none).
give_consent data
start_window game.log "$width" "$height" --data-dir data --scene GameScene
shows_stage() { [ "$(python3 "$x11" differing "$win" headless.png $((dx + offx)) $((dy + offy)) "$dw" "$dh")" -eq 0 ]; }
wait_until 60 "the stage in the window" shows_stage
# The pointer off the window, as when the player only looks; a second for the opening animations.
xdotool mousemove 0 0
sleep 1

clock_ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # utime + stime of every thread
game_before="$(cpu_ticks "$game_pid")"
server_before="$(cpu_ticks "$xvfb_pid")"
frames_start="$(now)"
sleep "$seconds"
game_after="$(cpu_ticks "$game_pid")"
server_after="$(cpu_ticks "$xvfb_pid")"
elapsed_us=$(($(now) - frames_start))

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with status $status on SIGTERM"
expect_contains game.log "frame times:"
python3 - "$clock_ticks" "$elapsed_us" "$((game_after - game_before))" "$((server_after - server_before))" "$size" <<'PY'
import sys
ticks, elapsed_us, game, server = (float(v) for v in sys.argv[1:5])
share = lambda t: 100.0 * t / ticks / (elapsed_us / 1e6)
print("window idle: %.1f s on the first stage at %s: the game %.1f %% of one core, the X server %.1f %%"
      % (elapsed_us / 1e6, sys.argv[5], share(game), share(server)))
PY
grep -o 'frame times:.*' game.log | tail -n 1
