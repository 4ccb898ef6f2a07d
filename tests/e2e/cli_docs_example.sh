#!/usr/bin/env bash
# The example script in docs/architecture.md ("Headless mode and scripts") runs as written: every
# action is carried out, its files appear, and the first stage is solved and stored.
set -euo pipefail
game="$1"
source_dir="$2"
source "$(dirname "$0")/lib.bash"
enter_workdir

# The first fenced block of JSON lines in the section. awk reads to the end rather than leaving early,
# so sed never writes into a closed pipe (with pipefail its SIGPIPE would end the test).
sed -n '/^## Headless mode and scripts/,/^## /p' "$source_dir/docs/architecture.md" |
  awk '/^```/ { if (inside) done = 1; inside = 1; next } inside && !done' > example.jsonl
[ -s example.jsonl ] || fail "no example script in the Headless mode section"
python3 - <<'PY' || fail "the example is not one JSON action per line"
import json
lines = open("example.jsonl").read().splitlines()
actions = set()
for line in lines:
    step = json.loads(line)
    assert "at" in step and len(step) == 2, line
    actions.update(k for k in step if k != "at")
missing = {"tap", "tap_text", "stroke", "pause", "screenshot", "dump", "quit"} - actions
assert not missing, "the example does not show " + ", ".join(sorted(missing))
PY

give_consent data
"$game" --headless --data-dir data --script example.jsonl --log example.log 2>/dev/null ||
  fail "the example script exited $?"
for file in $(python3 -c 'import json
for l in open("example.jsonl"):
    s = json.loads(l)
    for k in ("screenshot", "dump"):
        if k in s: print(s[k])'); do
  [ -s "$file" ] || fail "the example did not write $file"
done
if grep -q '^ERROR' example.log; then fail "the example logged an error: $(grep '^ERROR' example.log)"; fi
[ "$("$game" --data-dir data prefs get ClearedLevel)" = "1" ] || fail "the example did not solve the first stage"
echo "docs example: ok"
