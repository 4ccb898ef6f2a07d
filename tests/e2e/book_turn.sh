#!/usr/bin/env bash
# The page turn between stages, headless: page turns switched on through a file:// remote-settings
# payload, level 1 solved, Next tapped, screenshots through the turn; the run ends on Day2.
# With DOODLEMERE_SHOTS_DIR set, the screenshots are copied there for a look.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > payload.json <<'JSON'
{"IsPagingAniActive": true}
JSON
printf '{"remote_config_url": "file://%s/payload.json"}\n' "$work" > online.json

cat > play.jsonl <<'JSON'
{"at":4.2,"stroke":"answer"}
{"at":6.1,"screenshot":"turn_0_solved.png"}
{"at":6.2,"tap":"BtnNext"}
{"at":6.3,"screenshot":"turn_1_corner.png"}
{"at":6.55,"screenshot":"turn_2_rising.png"}
{"at":6.8,"screenshot":"turn_3_over.png"}
{"at":7.1,"screenshot":"turn_4_falling.png"}
{"at":7.35,"screenshot":"turn_5_release.png"}
{"at":8.0,"screenshot":"turn_6_day2.png"}
{"at":8.05,"dump":"end.json"}
{"at":8.1,"quit":true}
JSON
"$game" --headless --size 540x960 --data-dir data --settings online.json --script play.jsonl --log turn.log 2>/dev/null ||
  fail "turn run failed"
expect_contains turn.log "----RC ApplyValue-----"
expect_contains turn.log "script: tap BtnNext"
if grep -q "WARNING.*BookInfinity\|WARNING.*StageFlip\|no page-turn book" turn.log; then fail "the book complained: $(grep -m1 'Book\|Flip' turn.log)"; fi

python3 - <<'PY' || fail "the turn does not look as expected"
import json, struct, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (path, depth, colour)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return rows

names = ["turn_0_solved", "turn_1_corner", "turn_2_rising", "turn_3_over", "turn_4_falling", "turn_5_release", "turn_6_day2"]
shots = {n: read_png(n + ".png") for n in names}
for n, rows in shots.items():
    assert (len(rows[0]), len(rows)) == (540, 960), (n, len(rows[0]), len(rows))

# The back of the turning page is plain paper (251, 246, 236) away from its fold shadow: absent from
# the screens before and after, present in every moment of the turn, more of it as the page rises.
def paper(rows):
    return sum(1 for row in rows[::2] for p in row[::2] if max(abs(p[0] - 251), abs(p[1] - 246), abs(p[2] - 236)) <= 1)
counts = {n: paper(shots[n]) for n in names}
print("paper-back samples:", counts)
assert counts["turn_0_solved"] < 50 and counts["turn_6_day2"] < 50, counts
for n in names[2:6]:
    assert counts[n] > 500, (n, counts)
assert counts["turn_3_over"] > counts["turn_2_rising"], counts
# Just after the tap only the corner has lifted, all of it in the fold's shadow.
corner = lambda rows: [row[380:] for row in rows[860:]]
assert corner(shots["turn_1_corner"]) != corner(shots["turn_0_solved"]), "the corner has not lifted"

# Every moment of the turn is a different picture: the page moves from one to the next.
for a, b in zip(names, names[1:]):
    assert shots[a] != shots[b], (a, b)

# Early in the turn the top of the screen is still the solved stage's face, pixel for pixel as the
# screen was drawn (confetti aside, the label and the picture's top edge are still).
top = lambda rows: [row[150:390] for row in rows[40:100]]
assert top(shots["turn_1_corner"]) == top(shots["turn_0_solved"]), "the day label changed under the page"

def find(o, name):
    if o["name"] == name: return o
    for c in o.get("children", []):
        f = find(c, name)
        if f: return f
def lookup(name):
    for root in json.load(open("end.json"))["objects"]:
        f = find(root, name)
        if f: return f
assert lookup("DayText")["text"] == "Day2", lookup("DayText")
panel = lookup("BookPanel")
assert not find(panel, "Left")["active"] and not find(panel, "Right")["active"], "the turning page is still shown"
PY

if [ -n "${DOODLEMERE_SHOTS_DIR:-}" ]; then
  mkdir -p "$DOODLEMERE_SHOTS_DIR"
  cp turn_*.png "$DOODLEMERE_SHOTS_DIR/"
fi
echo "book turn: ok"
