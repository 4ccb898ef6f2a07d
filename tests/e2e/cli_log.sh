#!/usr/bin/env bash
# The --log file: whole lines only, runs sharing one file each start with a version line, and outside
# text (script names, remote payload keys) can neither forge a line nor restyle a terminal.
set -euo pipefail
game="$1"
source_dir="$2"
source "$(dirname "$0")/lib.bash"
enter_workdir

version="$(sed -n 's/^project(doodlemere VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"
start_line="^INFO doodlemere $version run started [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"

# Every line is "LEVEL message" and the file ends with a newline.
whole_lines() {  # file
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 does not end with a newline"
  if grep -vqE '^(INFO|WARN|ERROR) ' "$1"; then
    fail "$1 has a line that is not a whole log line: $(grep -vnE '^(INFO|WARN|ERROR) ' "$1" | head -n 3)"
  fi
}

# Two runs appending to one file.
give_consent data
"$game" --headless --data-dir data --frames 3 --log game.log 2>/dev/null || fail "first run failed"
first_run_lines=$(wc -l < game.log)
"$game" --headless --data-dir data --frames 3 --log game.log 2>/dev/null || fail "second run failed"
whole_lines game.log
[ "$(grep -cE "$start_line" game.log)" -eq 2 ] || fail "not one version line per run: $(grep -n 'run started' game.log)"
head -n 1 game.log | grep -qE "$start_line" || fail "the first run does not start with the version line"
sed -n "$((first_run_lines + 1))p" game.log | grep -qE "$start_line" || fail "the second run does not start with the version line"

# A file whose last run was killed mid-line: that line stays as it was and the new run starts below.
printf 'INFO an earlier run\nINFO killed in the mid' > cut.log
"$game" --headless --data-dir data --frames 3 --log cut.log 2>/dev/null || fail "run after a cut-off log failed"
whole_lines cut.log
sed -n 2p cut.log | grep -qx 'INFO killed in the mid' || fail "the cut-off line was changed: $(sed -n 2p cut.log)"
sed -n 3p cut.log | grep -qE "$start_line" || fail "the run after a cut-off line does not start on its own line"

# Outside text with a newline, an escape sequence, a C1 control and a bidi override.
printf '{"at":0.2,"tap":"Btn\\nERROR forged\\u001b[2K\\u0085\\u202e"}\n' > forged.jsonl
set +e
"$game" --headless --data-dir data --script forged.jsonl --log forged.log 2>stderr.txt
status=$?
set -e
[ "$status" -eq 3 ] || fail "a tap on no object exited $status, not 3"
printf '{"zz\\nERROR forged key\\u001b]0;title\\u0007": [1], "StageIdList": "1,2"}\n' > payload.json
printf '{"remote_config_url": "file://%s/payload.json"}\n' "$work" > online.json
"$game" --headless --data-dir data --settings online.json --seconds 5 --log forged.log 2>>stderr.txt ||
  fail "run with a forged payload key failed"
whole_lines forged.log
for file in forged.log stderr.txt; do
  if grep -q '^ERROR forged' "$file"; then fail "outside text forged a line in $file"; fi
  if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80\xae' "$file"; then
    fail "a control or bidi character reached $file raw"
  fi
done
expect_contains forged.log 'tap Btn\nERROR forged\x1b[2K\u0085\u202e'
expect_contains forged.log "'zz\\nERROR forged key\\x1b]0;title\\x07' in "
echo "cli log: ok"
