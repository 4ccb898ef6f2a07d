#!/usr/bin/env bash
# Plays the real game window under Xvfb with the real mouse: clicks and drags on the widget gallery, then closes it.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/window_lib.bash"

# expect_clean_exit REASON: the game ends within 20 s with status 0.
expect_clean_exit() {
  local deadline=$(($(now) + 20000000)) status=0
  while kill -0 "$game_pid" 2>/dev/null; do
    [ "$(now)" -lt "$deadline" ] || fail "the game did not quit within 20 s of $1"
    sleep 0.1
  done
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game exited with status $status after $1"
}

# Where the widgets are, from the headless game at the window's framebuffer size, and how that frame looks.
width=540
height=960
echo '{"at":0.5,"dump":"tree.json"}' > dump.jsonl
"$game" --headless --scene gallery --size "${width}x${height}" --seconds 1 --script dump.jsonl \
  --screenshot headless.png --data-dir data-headless 2>/dev/null || fail "headless gallery dump exited $?"
read -r bx by bw bh <<< "$(rect_of tree.json GalleryButton)"
read -r cx cy cw ch <<< "$(rect_of tree.json Buttons)"
read -r sx sy sw sh <<< "$(rect_of tree.json ScrollView)"
button_x=$((bx + bw / 2))
button_y=$((by + bh / 2))

# Only at the requested size does the letterboxed framebuffer fill the window, one pixel per pixel:
# start_window fails on any other size.
start_window game.log "$width" "$height" --scene gallery --data-dir data
echo "window $win: ${WIDTH}x${HEIGHT} at ${X},${Y} on display $DISPLAY"

# Ready once the window shows the Buttons card exactly as the headless frame does, at the same place.
# At most one pixel in a hundred may differ (by more than 3 in a channel).
shows_buttons_card() {
  local off
  off="$(python3 "$x11" differing "$win" headless.png "$cx" "$cy" "$cw" "$ch")" || return 1
  echo "$off of $((cw * ch)) pixels differ" > match.out
  [ $((off * 100)) -le $((cw * ch)) ]
}
wait_until 60 "the window to show the gallery like the headless frame" shows_buttons_card
echo "Buttons card: $(cat match.out)"

clicks() { grep -c 'Gallery button clicked' game.log 2>/dev/null || true; }
clicked() { [ "$(clicks)" -ge "$1" ]; }
click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

click_at "$button_x" "$button_y"
wait_until 20 "the first click on GalleryButton" clicked 1

# The pointer maps to the very pixel: the third pixel outside the left and bottom edges misses, the third
# pixel inside hits.
click_at $((bx - 3)) "$button_y"
click_at "$button_x" $((by + bh + 2))
click_at $((bx + 2)) "$button_y"
click_at "$button_x" $((by + bh - 3))
wait_until 20 "the clicks just inside the button's edges" clicked 3
[ "$(clicks)" -eq 3 ] || fail "clicks outside the button counted: $(clicks) clicks, expected 3"

# Pressing the button and dragging off it before releasing is no click.
xdotool mousemove --window "$win" "$button_x" "$button_y" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$win" "$button_x" $((button_y + step * 15))
  sleep 0.03
done
xdotool mouseup 1
click_at "$button_x" "$button_y"
wait_until 20 "the click after the drag off the button" clicked 4
[ "$(clicks)" -eq 4 ] || fail "dragging off the button clicked it: $(clicks) clicks, expected 4"

# A drag on the scroll view scrolls its grid: it holds still before the release so it barely coasts.
# The pointer rests on the heading for both looks, so no hover highlight tells them apart.
view=("$((sx + 10))" "$((sy + 10))" "$((sw - 20))" "$((sh - 20))")
xdotool mousemove --window "$win" "$button_x" 10
sleep 0.2
before="$(python3 "$x11" digest "$win" "${view[@]}")"
xdotool mousemove --window "$win" $((sx + sw / 2)) $((sy + sh - 15)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$win" $((sx + sw / 2)) $((sy + sh - 15 - step * 5))
  sleep 0.03
done
sleep 0.3
xdotool mouseup 1 mousemove --window "$win" "$button_x" 10
scrolled() { [ "$(python3 "$x11" digest "$win" "${view[@]}")" != "$before" ]; }
wait_until 20 "the scroll view to show other rows after the drag" scrolled
kill -0 "$game_pid" 2>/dev/null || fail "the game is gone after the drag"
click_at "$button_x" "$button_y"
wait_until 20 "a click after the scroll drag" clicked 5

# The close button of a window manager: the game quits cleanly.
python3 "$x11" close "$win" || fail "could not send the window a close request"
expect_clean_exit "the close request"

# SIGTERM (a session logging out) also ends the game cleanly.
start_window term.log "$width" "$height" --scene gallery --data-dir data
kill -TERM "$game_pid"
expect_clean_exit "SIGTERM"
echo "window click: ok"
