#!/usr/bin/env bash
# Plays the real game window under Xvfb with the real mouse: clicks and drags on the widget gallery, then closes it.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"

for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed; scripts/setup.sh installs what this test needs"
done

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""

# Ends a process we started: a polite SIGTERM, then SIGKILL if it is still there after a few seconds.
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
  # Processes first, and no early exit: a reader that went away must not stop the clean-up half way.
  set +e
  trap '' PIPE
  stop_process "$game_pid"
  stop_process "$xvfb_pid"
  if [ "$status" -ne 0 ]; then
    for f in match.txt game.log game.out term.log term.out xvfb.log; do
      [ -s "$work/$f" ] && { echo "--- tail of $f:" >&2; tail -n 30 "$work/$f" >&2; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
cd "$work"

now() { echo "${EPOCHREALTIME/[,.]/}"; }  # microseconds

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

# Talks to the X server directly (libX11 through ctypes) for what xdotool cannot do: read window pixels,
# compare them with a PNG, and ask a window to close the way a window manager's close button does.
cat > x11.py <<'PY'
import ctypes, ctypes.util, struct, sys, zlib
from ctypes import POINTER, Structure, Union, byref, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p

class XImage(Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int), ("data", c_void_p),
                ("byte_order", c_int), ("bitmap_unit", c_int), ("bitmap_bit_order", c_int), ("bitmap_pad", c_int),
                ("depth", c_int), ("bytes_per_line", c_int), ("bits_per_pixel", c_int),
                ("red_mask", c_ulong), ("green_mask", c_ulong), ("blue_mask", c_ulong)]

class XClientMessageEvent(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("l", c_long * 5)]

class XEvent(Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", c_long * 24)]

x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XGetImage.restype = POINTER(XImage)
x.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, POINTER(XEvent)]
x.XSync.argtypes = [c_void_p, c_int]
# An X error (say the window went away) must fail this helper, not end it inside Xlib.
errors = []
ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda d, e: errors.append(1) or 0)
x.XSetErrorHandler(ERROR_HANDLER)
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open the display")

def window_rgb(win, rx, ry, rw, rh):
    """Rows of (r, g, b) from a window rectangle, decoded by the image's own channel masks."""
    img = x.XGetImage(dpy, win, rx, ry, rw, rh, ~0 & 0xFFFFFFFFFFFFFFFF, 2)  # AllPlanes, ZPixmap
    x.XSync(dpy, 0)
    if not img or errors:
        sys.exit("cannot read the window's pixels")
    im = img.contents
    if im.bits_per_pixel != 32:
        sys.exit("unexpected %d bits per pixel" % im.bits_per_pixel)
    data = ctypes.string_at(im.data, im.bytes_per_line * rh)
    order = "<" if im.byte_order == 0 else ">"
    shifts = [(m & -m).bit_length() - 1 for m in (im.red_mask, im.green_mask, im.blue_mask)]
    rows = []
    for row in range(rh):
        words = struct.unpack_from(order + "%dI" % rw, data, row * im.bytes_per_line)
        rows.append([tuple((v >> s) & 255 for s in shifts) for v in words])
    return rows

def png_rgb(path, rx, ry, rw, rh):
    """Rows of (r, g, b) from a rectangle of an 8-bit RGB or RGBA PNG (what Cairo writes)."""
    blob = open(path, "rb").read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(blob):
        length, kind = struct.unpack_from(">I4s", blob, pos)
        body = blob[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit("unsupported PNG layout in " + path)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    prev, rows = bytearray(stride), []
    for row in range(height):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if ry <= row < ry + rh:
            rows.append([tuple(line[(rx + col) * channels:(rx + col) * channels + 3]) for col in range(rw)])
    return rows

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "matches":  # WIN PNG X Y W H: the window shows the PNG's rectangle at the same place
    win, png, rect = int(args[0]), args[1], [int(v) for v in args[2:6]]
    got, want = window_rgb(win, *rect), png_rgb(png, *rect)
    total = rect[2] * rect[3]
    off = sum(1 for gr, wr in zip(got, want) for g, w in zip(gr, wr) if max(abs(p - q) for p, q in zip(g, w)) > 3)
    print("%d of %d pixels differ" % (off, total))
    sys.exit(0 if off * 100 <= total else 1)
elif cmd == "digest":  # WIN X Y W H: a fingerprint of what a window rectangle shows
    rows = window_rgb(int(args[0]), *[int(v) for v in args[1:5]])
    print(zlib.crc32(bytes(v for row in rows for px in row for v in px)))
elif cmd == "close":  # WIN: WM_DELETE_WINDOW, what a window manager sends for the close button
    win = int(args[0])
    ev = XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = win
    ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.l[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(dpy, win, 0, 0, byref(ev))
    x.XSync(dpy, 0)
    sys.exit(1 if errors else 0)
else:
    sys.exit("unknown command " + cmd)
PY

# Where the widgets are, from the headless game at the window's framebuffer size, and how that frame looks.
width=540
height=960
echo '{"at":0.5,"dump":"tree.json"}' > dump.jsonl
"$game" --headless --scene gallery --size "${width}x${height}" --seconds 1 --script dump.jsonl \
  --screenshot headless.png --data-dir data-headless 2>/dev/null || fail "headless gallery dump exited $?"
rect_of() {  # NAME → "x y w h" in framebuffer pixels, origin top-left
  python3 - "$1" <<'PY'
import json, sys
def find(o):
    if o["name"] == sys.argv[1]: return o
    for c in o.get("children", []):
        f = find(c)
        if f: return f
for root in json.load(open("tree.json"))["objects"]:
    f = find(root)
    if f:
        print(" ".join(str(int(round(v))) for v in f["screen_rect"]))
        break
else:
    sys.exit("no %s in the scene dump" % sys.argv[1])
PY
}
read -r bx by bw bh <<< "$(rect_of GalleryButton)"
read -r cx cy cw ch <<< "$(rect_of Buttons)"
read -r sx sy sw sh <<< "$(rect_of ScrollView)"
button_x=$((bx + bw / 2))
button_y=$((by + bh / 2))

# A private X server on a display number nobody else uses; it writes the number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> display 2> xvfb.log &
xvfb_pid=$!
display_ready() { grep -q '^[0-9][0-9]*$' display; }
wait_until 30 "Xvfb to start" display_ready
export DISPLAY=":$(cat display)"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

"$game" --scene gallery --size "${width}x${height}" --log game.log --data-dir data > game.out 2>&1 &
game_pid=$!
find_window() { win="$(xdotool search --onlyvisible --name '^Doodlemere$' 2>/dev/null | head -n 1)" && [ -n "$win" ]; }
wait_until 60 "the game window" find_window
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window $win: ${WIDTH}x${HEIGHT} at ${X},${Y} on display $DISPLAY"
# Only at the requested size does the letterboxed framebuffer fill the window, one pixel per pixel.
[ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ] ||
  fail "the window is ${WIDTH}x${HEIGHT}, not the requested ${width}x${height}"

# Ready once the window shows the Buttons card exactly as the headless frame does, at the same place.
shows_buttons_card() { python3 x11.py matches "$win" headless.png "$cx" "$cy" "$cw" "$ch" > match.txt; }
wait_until 60 "the window to show the gallery like the headless frame" shows_buttons_card
echo "Buttons card: $(cat match.txt)"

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
before="$(python3 x11.py digest "$win" "${view[@]}")"
xdotool mousemove --window "$win" $((sx + sw / 2)) $((sy + sh - 15)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$win" $((sx + sw / 2)) $((sy + sh - 15 - step * 5))
  sleep 0.03
done
sleep 0.3
xdotool mouseup 1 mousemove --window "$win" "$button_x" 10
scrolled() { [ "$(python3 x11.py digest "$win" "${view[@]}")" != "$before" ]; }
wait_until 20 "the scroll view to show other rows after the drag" scrolled
kill -0 "$game_pid" 2>/dev/null || fail "the game is gone after the drag"
click_at "$button_x" "$button_y"
wait_until 20 "a click after the scroll drag" clicked 5

# The close button of a window manager: the game quits cleanly.
python3 x11.py close "$win" || fail "could not send the window a close request"
expect_clean_exit "the close request"

# SIGTERM (a session logging out) also ends the game cleanly.
"$game" --scene gallery --size "${width}x${height}" --log term.log --data-dir data > term.out 2>&1 &
game_pid=$!
wait_until 60 "the second game window" find_window
kill -TERM "$game_pid"
expect_clean_exit "SIGTERM"
echo "window click: ok"
