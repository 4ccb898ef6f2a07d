# Shared part of the window end-to-end scripts (sourced): a private Xvfb, the game window, clean-up.
# Needs: $game set, lib.bash sourced. Sets $work (the current folder), $DISPLAY, $win, $game_pid.
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed; scripts/setup.sh installs what this test needs"
done
x11="$(realpath "$(dirname "${BASH_SOURCE[0]}")")/window_x11.py"
work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
helper_pid=""  # a script's own background helper, if any

now() { echo "${EPOCHREALTIME/[,.]/}"; }  # microseconds

# Ends a process we started: SIGTERM, then SIGKILL if it is still there after five seconds.
stop_process() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  set +e
  trap '' PIPE
  stop_process "$game_pid"
  stop_process "$helper_pid"
  stop_process "$xvfb_pid"
  if [ "$status" -ne 0 ]; then
    for f in "$work"/*.log "$work"/*.out; do
      [ -s "$f" ] && { echo "--- tail of $(basename "$f"):" >&2; tail -n 30 "$f" >&2; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
cd "$work"

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds; fails if the game dies first.
wait_until() {
  local seconds="$1" what="$2"
  shift 2
  local deadline=$(($(now) + seconds * 1000000))
  until "$@"; do
    if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
      local status=0
      wait "$game_pid" || status=$?
      game_pid=""
      fail "the game exited with status $status while waiting for $what"
    fi
    [ "$(now)" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.1
  done
}

# A private X server large enough for a 600 x 1300 window, on a display number nobody else uses.
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp -noreset 3> display 2> xvfb.log &
xvfb_pid=$!
display_ready() { grep -q '^[0-9][0-9]*$' display; }
wait_until 30 "Xvfb to start" display_ready
export DISPLAY=":$(cat display)"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

find_window() { win="$(xdotool search --onlyvisible --name '^Doodlemere$' 2>/dev/null | head -n 1)" && [ -n "$win" ]; }

# start_window LOG ARGS...: the game in a window; waits for it and checks it has the requested --size.
start_window() {
  local log="$1" width="$2" height="$3"
  shift 3
  "$game" --size "${width}x${height}" --log "$log" "$@" > "${log%.log}.out" 2>&1 &
  game_pid=$!
  wait_until 60 "the game window" find_window
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ] ||
    fail "the window is ${WIDTH}x${HEIGHT}, not the requested ${width}x${height}"
}

# Presses the left button over the window $win at the first "x y" point and moves through the others,
# 30 ms apart. The button stays down: the caller releases it, after any checks of its own.
press_and_drag_through() {  # "x y"...
  local x y point
  read -r x y <<< "$1"
  xdotool mousemove --window "$win" "$x" "$y" mousedown 1
  shift
  for point in "$@"; do
    read -r x y <<< "$point"
    xdotool mousemove --window "$win" "$x" "$y"
    sleep 0.03
  done
}

# The rectangle "x y w h" (framebuffer pixels, top-left origin) of the first object NAME in a scene dump.
rect_of() {  # DUMP NAME
  python3 - "$1" "$2" <<'PY'
import json, sys
def find(o):
    if o["name"] == sys.argv[2] and o.get("active", True): return o
    for c in o.get("children", []):
        f = find(c)
        if f: return f
for root in json.load(open(sys.argv[1]))["objects"]:
    f = find(root)
    if f:
        print(" ".join(str(int(round(v))) for v in f["screen_rect"]))
        break
else:
    sys.exit("no %s in the scene dump" % sys.argv[2])
PY
}

# Where the 9:16 game area sits on a WIDTH x HEIGHT screen, worked out here apart from the game:
# prints "fbW fbH offX offY".
game_area() {
  python3 - "$1" "$2" <<'PY'
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
if w * 16 > h * 9:
    fh, fw = h, int(h * 9 / 16 + 0.5)
else:
    fw, fh = w, int(w * 16 / 9 + 0.5)
print(fw, fh, (w - fw) // 2, (h - fh) // 2)
PY
}
