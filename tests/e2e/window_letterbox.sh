#!/usr/bin/env bash
# At screen sizes that are not 9:16 the window and the headless screenshot show the same letterboxed
# game, bars in the background colour; clicks reach the game through the letterbox and not from the bars.
# Set WINDOW_SHOTS_DIR to keep the headless and window pictures.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/window_lib.bash"

for size in 600x1300 1280x720; do
  width="${size%x*}"
  height="${size#*x}"
  read -r fbw fbh offx offy <<< "$(game_area "$width" "$height")"

  # The stage screen: headless first, then the same in a window.
  echo '{"at":1.5,"dump":"stage.json"}' > dump.jsonl
  give_consent "data-headless-$size"
  "$game" --headless --scene GameScene --size "$size" --seconds 2 --script dump.jsonl \
    --screenshot "headless_$size.png" --data-dir "data-headless-$size" > headless.out 2>&1 ||
    fail "headless stage run at $size exited $?"
  give_consent "data-$size"
  start_window "stage-$size.log" "$width" "$height" --scene GameScene --data-dir "data-$size"
  # Static parts of the stage, at the game's offset in the window: the day label, the hint button, the caption.
  same_rect() {  # X Y W H of the framebuffer
    [ "$(python3 "$x11" differing "$win" "headless_$size.png" $(($1 + offx)) $(($2 + offy)) "$3" "$4")" -eq 0 ]
  }
  read -r dx dy dw dh <<< "$(rect_of stage.json DayText)"
  wait_until 60 "the window to show the stage like the headless screenshot at $size" same_rect "$dx" "$dy" "$dw" "$dh"
  for name in BtnHint TelopBefore001; do
    read -r rx ry rw rh <<< "$(rect_of stage.json "$name")"
    same_rect "$rx" "$ry" "$rw" "$rh" || fail "$name differs between the window and headless at $size"
  done
  # The bars: every pixel as in the headless screenshot, which has them in the background colour.
  if [ "$offx" -gt 0 ]; then
    bars=("0 0 $offx $height" "$((offx + fbw)) 0 $((width - offx - fbw)) $height")
  else
    bars=("0 0 $width $offy" "0 $((offy + fbh)) $width $((height - offy - fbh))")
  fi
  for bar in "${bars[@]}"; do
    off="$(python3 "$x11" differing "$win" "headless_$size.png" $bar)"
    [ "$off" -eq 0 ] || fail "$off pixels of the bar ($bar) differ from the headless screenshot at $size"
  done
  corner="$(python3 "$x11" pixel "headless_$size.png" 0 0)"
  [ "$corner" = "fdefe6" ] || fail "the bars at $size are #$corner, not the background colour #fdefe6"
  # The whole screen: only the moving finger guide may differ.
  total=$((width * height))
  off="$(python3 "$x11" differing "$win" "headless_$size.png" 0 0 "$width" "$height")"
  echo "$size: window and headless differ in $off of $total pixels"
  [ $((off * 100)) -le "$total" ] || fail "window and headless differ in $off of $total pixels at $size"
  if [ -n "${WINDOW_SHOTS_DIR:-}" ]; then
    cp "headless_$size.png" "$WINDOW_SHOTS_DIR/headless_$size.png"
    python3 "$x11" save "$win" "$width" "$height" "$WINDOW_SHOTS_DIR/window_$size.png"
  fi
  stop_process "$game_pid"
  game_pid=""

  # Clicks: the gallery's button counts its clicks in the log.
  echo '{"at":0.5,"dump":"gallery.json"}' > dump.jsonl
  "$game" --headless --scene gallery --size "$size" --seconds 1 --script dump.jsonl \
    --screenshot "gallery_$size.png" --data-dir "data-gallery-headless-$size" > gallery.out 2>&1 ||
    fail "headless gallery run at $size exited $?"
  read -r bx by bw bh <<< "$(rect_of gallery.json GalleryButton)"
  read -r cx cy cw ch <<< "$(rect_of gallery.json Buttons)"
  start_window "gallery-$size.log" "$width" "$height" --scene gallery --data-dir "data-gallery-$size"
  shows_card() { [ "$(python3 "$x11" differing "$win" "gallery_$size.png" $((cx + offx)) $((cy + offy)) "$cw" "$ch")" -eq 0 ]; }
  wait_until 60 "the window to show the gallery at $size" shows_card
  clicks() { grep -c 'Gallery button clicked' "gallery-$size.log" 2>/dev/null || true; }
  clicked() { [ "$(clicks)" -ge "$1" ]; }
  click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
  centre_x=$((bx + bw / 2))
  centre_y=$((by + bh / 2))
  # On the bar in line with the button, and where the button would be if the bars were ignored.
  if [ "$offx" -gt 0 ]; then click_at $((offx / 2)) $((centre_y + offy)); else click_at $((centre_x + offx)) $((offy / 2)); fi
  click_at "$centre_x" "$centre_y"
  click_at $((centre_x + offx)) $((centre_y + offy))
  wait_until 20 "the click on GalleryButton through the letterbox at $size" clicked 1
  sleep 0.3
  [ "$(clicks)" -eq 1 ] || fail "clicks off the button counted at $size: $(clicks) clicks, expected 1"
  stop_process "$game_pid"
  game_pid=""
done
# A window resized from the phone shape to 1280x720 is laid out again by the same rule: it shows what the
# headless screenshot at 1280x720 (the last one above) shows.
give_consent data-resize
start_window resize.log 540 960 --scene GameScene --data-dir data-resize
xdotool windowmove "$win" 0 0 windowsize "$win" 1280 720  # whole on the screen, so its pixels can be read
read -r fbw fbh offx offy <<< "$(game_area 1280 720)"
read -r dx dy dw dh <<< "$(rect_of stage.json DayText)"
resized_like_headless() {
  [ "$(python3 "$x11" differing "$win" headless_1280x720.png $((dx + offx)) $((dy + offy)) "$dw" "$dh")" -eq 0 ] &&
    [ "$(python3 "$x11" differing "$win" headless_1280x720.png 0 0 "$offx" 720)" -eq 0 ]
}
wait_until 30 "the resized window to show the stage as headless does at 1280x720" resized_like_headless
echo "window letterbox: ok"
