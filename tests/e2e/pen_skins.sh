#!/usr/bin/env bash
# Pen skins and the present bar on the stage screen, on data directories prepared with the prefs tool:
# both skin keys written on a first start, a stored selection kept or (unlisted) replaced, an empty
# unlock text replaced by the default map, and the bar's short and full layouts and its hiding.
set -euo pipefail
game="$1"
source "$(dirname "$0")/lib.bash"
enter_workdir

cat > look.jsonl <<'JSON'
{"at":0.5,"dump":"tree.json"}
{"at":0.6,"quit":true}
JSON
run() {  # data-dir
  give_consent "$1"
  "$game" --headless --scene GameScene --data-dir "$1" --script look.jsonl --log "$1.log" 2>/dev/null ||
    fail "run on $1 exited $?"
}
# "active" of the named objects in the last dump, one per line.
actives() {
  python3 - "$@" <<'PY'
import sys
from scene_dump import find_object
for name in sys.argv[1:]:
    hit = find_object("tree.json", name)
    print(name, "missing" if hit is None else str(hit["active"]).lower())
PY
}
# The Base64 text PrefsUtility stores for {id: unlocked} (CBOR array of [id, bool] pairs, zero-padded).
unlock_text() {
  python3 - "$@" <<'PY'
import base64, sys
pairs = [(int(a.split(":")[0]), a.split(":")[1] == "1") for a in sys.argv[1:]]
body = bytes([0x80 + len(pairs)]) + b"".join(bytes([0x82, i, 0xF5 if u else 0xF4]) for i, u in pairs)
print(base64.b64encode(body + bytes(64 - len(body))).decode())
PY
}

# First start: the first skin selected, the unlock map stored, the short bar for Day1.
run fresh
[ "$("$game" --data-dir fresh prefs get PenSkinSelected)" = "0" ] || fail "first start did not store the selection"
"$game" --data-dir fresh prefs get PenSkinUnlockStates >/dev/null || fail "first start did not store the unlock map"
[ "$(actives PresentPart1 PresentPart2 PresentPart3 PresentPartGift | tr '\n' ' ')" = \
  "PresentPart1 true PresentPart2 false PresentPart3 false PresentPartGift true " ] || fail "Day1 bar: $(actives PresentPart2 PresentPart3)"

# A listed stored selection is kept; an unlisted one falls back to the first skin, with a warning.
"$game" --data-dir kept prefs set PenSkinSelected --int 3 >/dev/null
run kept
[ "$("$game" --data-dir kept prefs get PenSkinSelected)" = "3" ] || fail "a listed selection was not kept"
"$game" --data-dir stale prefs set PenSkinSelected --int 42 >/dev/null
run stale
expect_contains stale.log 'stored "PenSkinSelected" 42 is not the id of a listed pen skin'
[ "$("$game" --data-dir stale prefs get PenSkinSelected)" = "0" ] || fail "an unlisted selection was not replaced"

# Unlock text that reads as nothing: the default map is stored in its place.
"$game" --data-dir empty prefs set PenSkinUnlockStates --string "" >/dev/null
run empty
expect_contains empty.log 'LoadDict: cannot read "PenSkinUnlockStates"'
[ "$("$game" --data-dir empty prefs get PenSkinUnlockStates)" = "$(unlock_text 0:1 1:0 2:0 3:0 4:0 5:0 6:0 7:0)" ] ||
  fail "the default map was not written back"

# Day4 shows the whole bar again.
"$game" --data-dir day4 prefs set ClearedLevel --int 3 >/dev/null
run day4
[ "$(actives PresentPart2 PresentPart3 PresentProgress | tr '\n' ' ')" = "PresentPart2 true PresentPart3 true PresentProgress true " ] ||
  fail "Day4 bar: $(actives PresentPart2 PresentPart3)"

# With every skin unlocked there is no present left: the bar is hidden.
"$game" --data-dir done prefs set PenSkinUnlockStates --string "$(unlock_text 0:1 1:1 2:1 3:1 4:1 5:1 6:1 7:1)" >/dev/null
run done
[ "$(actives PresentProgress)" = "PresentProgress false" ] || fail "bar shown with every skin unlocked"
echo "ok"
