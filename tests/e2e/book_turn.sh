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

# Screenshots every 0.1 s from the tap on: the advance may run its own sequence (a coin payout)
# before the page turns, so the turn is found in the pictures rather than at fixed times.
{
  echo '{"at":4.2,"stroke":"answer"}'
  echo '{"at":6.1,"screenshot":"shot_00.png"}'
  echo '{"at":6.2,"tap":"BtnNext"}'
  for i in $(seq 1 40); do
    printf '{"at":%s,"screenshot":"shot_%02d.png"}\n' "$(awk "BEGIN{print 6.2 + $i * 0.1}")" "$i"
  done
  echo '{"at":10.3,"dump":"end.json"}'
  echo '{"at":10.4,"quit":true}'
} > play.jsonl
give_consent data
"$game" --headless --size 540x960 --data-dir data --settings online.json --script play.jsonl --log turn.log 2>/dev/null ||
  fail "turn run failed"
expect_contains turn.log "----RC ApplyValue-----"
expect_contains turn.log "script: tap BtnNext"
if grep -q "WARNING.*BookInfinity\|WARNING.*StageFlip\|no page-turn book" turn.log; then fail "the book complained: $(grep -m1 'Book\|Flip' turn.log)"; fi

python3 - <<'PY' || fail "the turn does not look as expected"
from png_pixels import png_rgb
from scene_dump import find_in, find_object

shots = [png_rgb("shot_%02d.png" % i) for i in range(41)]
for i, rows in enumerate(shots):
    assert (len(rows[0]), len(rows)) == (540, 960), (i, len(rows[0]), len(rows))

# The back of the turning page is plain paper (251, 246, 236) away from its fold shadow: absent from
# the screens before and after the turn, present in every moment between.
def paper(rows):
    return sum(1 for row in rows[::4] for p in row[::4] if max(abs(p[0] - 251), abs(p[1] - 246), abs(p[2] - 236)) <= 1)
counts = [paper(rows) for rows in shots]
print("paper-back samples:", counts)
turning = [i for i, n in enumerate(counts) if n > 100]
assert len(turning) >= 5, ("the turn shows in too few moments", counts)
first, last = turning[0], turning[-1]
assert turning == list(range(first, last + 1)), ("the page vanished in the middle of the turn", counts)
assert counts[0] < 10 and counts[-1] < 10 and last < 40, counts
# The page moves from one moment to the next.
for a in range(first, last):
    assert shots[a] != shots[a + 1], ("the page stood still", a)

# Until the page has risen over it, the day label is the solved stage's, pixel for pixel: no moment
# shows the next day uncovered (the label is still while confetti may move elsewhere).
top = lambda rows: [row[150:390] for row in rows[40:100]]
for i in range(1, first + 1):
    assert top(shots[i]) == top(shots[0]), ("the day label changed before the page covered it", i)

assert find_object("end.json", "DayText")["text"] == "Day2", find_object("end.json", "DayText")
panel = find_object("end.json", "BookPanel")
assert not find_in(panel, "Left")["active"] and not find_in(panel, "Right")["active"], "the turning page is still shown"

# Moments of the turn for a look: the solved screen, five through the turn, the next day.
picks = [0] + [turning[round(k * (len(turning) - 1) / 4)] for k in range(5)] + [40]
open("picks.txt", "w").write(" ".join("shot_%02d.png" % i for i in picks))
PY

if [ -n "${DOODLEMERE_SHOTS_DIR:-}" ]; then
  mkdir -p "$DOODLEMERE_SHOTS_DIR"
  n=0
  for shot in $(cat picks.txt); do cp "$shot" "$DOODLEMERE_SHOTS_DIR/turn_${n}.png"; n=$((n + 1)); done
fi
echo "book turn: ok"
