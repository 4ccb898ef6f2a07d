#!/usr/bin/env bash
# The command line as a user meets it: each row gives the exit status and a fragment of the output
# (stdout and stderr) expected for one set of arguments. Every run has a fresh data directory and a
# time bound, so an option that hangs fails instead of blocking the suite.
set -euo pipefail
game="$1"
source_dir="$2"
source "$(dirname "$0")/lib.bash"
enter_workdir
export XDG_DATA_HOME="$work/xdg"  # where the game would go without --data-dir

version="$(sed -n 's/^project(doodlemere VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# Things for the script rows: a folder, a FIFO without a writer, a file just over the size cap.
mkdir folder
mkfifo fifo
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' '\n' > big.jsonl
echo '{"at":1e308,"quit":true}' > far.jsonl
echo '{"at":600.5,"quit":true}' > late.jsonl
echo '{"at":0.1,"screenshot":"nowhere/a.png"}' > shot_missing.jsonl
echo '{"at":0.1,"dump":"nowhere/a.json"}' > dump_missing.jsonl
echo '{"at":0.1,"quit":true}' > quit.jsonl
# At 1 frame per second a script runs at most 600 frames, and a stroke moves one point per frame.
stroke_of() { python3 -c "import sys; n=int(sys.argv[1]); print('{\"at\":0,\"stroke\":[' + ','.join('[0.5,%.4f]' % (i / n) for i in range(n)) + ']}')" "$1"; }
stroke_of 700 > long_stroke.jsonl
stroke_of 550 > fitting_stroke.jsonl

run=0
# check STATUS FRAGMENT ARGS...: the run exits STATUS and its output contains FRAGMENT.
check() {
  local expected="$1" fragment="$2" output status
  shift 2
  run=$((run + 1))
  set +e
  output="$(timeout 60 "$game" --data-dir "data$run" "$@" 2>&1)"
  status=$?
  set -e
  [ "$status" -eq "$expected" ] || fail "'$*' exited $status, not $expected: $output"
  grep -qF -- "$fragment" <<<"$output" || fail "'$*' printed no '$fragment': $output"
  # A refused command line says so before anything of the game runs.
  if [ "$expected" -eq 2 ] && grep -q "loading scene" <<<"$output"; then fail "'$*' started the game: $output"; fi
  return 0
}

# status | fragment | arguments
while IFS='|' read -r status fragment args; do
  status="${status// /}"
  [ -z "$status" ] || [ "${status:0:1}" = "#" ] && continue
  fragment="$(sed 's/^ *//; s/ *$//' <<<"$fragment")"
  read -ra argv <<<"$args"
  for i in "${!argv[@]}"; do [ "${argv[$i]}" != "''" ] || argv[$i]=""; done  # '' stands for an empty argument
  check "$status" "$fragment" "${argv[@]}"
done <<'ROWS'
# numbers: positive, finite, in range, and said so in a short line
2 | --seconds: must be positive (at most 86400), not 0 | --headless --seconds 0
2 | must be positive                       | --headless --seconds -5
2 | 'nan' is not a finite number           | --headless --seconds nan
2 | 'inf' is not a finite number           | --headless --seconds inf
2 | at most 86400, not 1e30                | --headless --seconds 1e30
2 | 'abc' is not a number                  | --headless --seconds abc
2 | --fps: 'abc' is not a number           | --headless --fps abc
2 | --fps: 'nan' is not a finite number    | --headless --fps nan
2 | --fps: '1e400' is not a finite number  | --headless --fps 1e400
2 | from 1 to 1000, not 0                  | --headless --fps 0
2 | from 1 to 1000, not 1001               | --headless --fps 1001
2 | from 1 to 100000000, not 0             | --headless --frames 0
2 | not a whole number                     | --headless --frames 1.5
2 | from 1 to 100000000, not 99999999999999999999 | --headless --frames 99999999999999999999
2 | from 0 to 4294967295, not -1           | --headless --seed -1
2 | from 0 to 4294967295, not 4294967296   | --headless --seed 4294967296
2 | --seconds excludes --frames            | --headless --seconds 1 --frames 10
2 | --seconds excludes --frames            | --headless --frames 10 --seconds 1
# sizes name their limits
2 | each side from 64 to 8192 pixels (e.g. 540x960), not 10x10 | --headless --size 10x10
2 | each side from 64 to 8192 pixels       | --headless --size 9000x960
2 | each side from 64 to 8192 pixels       | --headless --size 540x
2 | each side from 64 to 8192 pixels       | --headless --size -540x960
2 | each side from 64 to 8192 pixels       | --headless --size 540x960x2
2 | each side from 64 to 8192 pixels       | --headless --size large
# unknown names
2 | --bogus                                | --headless --bogus
2 | prefz                                  | prefz
2 | there is no scene nosuch; the scenes are | --headless --frames 1 --scene nosuch
2 | GameScene                              | --headless --frames 1 --scene nosuch
# files to write into a folder that is not there
2 | --screenshot: the folder nowhere does not exist | --headless --frames 1 --screenshot nowhere/shot.png
2 | --log: the folder nowhere does not exist | --headless --frames 1 --log nowhere/game.log
# an empty name is a mistake, never the default (an empty --data-dir would write into the player's own)
2 | --data-dir: needs a name, not an empty text | --headless --frames 1 --data-dir ''
2 | --script: needs a name, not an empty text | --headless --script ''
2 | --log: needs a name, not an empty text | --headless --frames 1 --log ''
2 | --screenshot: needs a name, not an empty text | --headless --frames 1 --screenshot ''
2 | --settings: needs a name, not an empty text | --headless --frames 1 --settings ''
2 | --scene: needs a name, not an empty text | --headless --frames 1 --scene ''
2 | --data-dir: needs a name, not an empty text | prefs dump --data-dir ''
# scripts: regular files of bounded size with times inside the longest run
3 | script folder is a directory, not a script file | --headless --script folder
3 | script /dev/zero is not a regular file | --headless --script /dev/zero
3 | script fifo is not a regular file      | --headless --script fifo
3 | script big.jsonl is larger than 1 MiB  | --headless --script big.jsonl
3 | cannot read script absent.jsonl        | --headless --script absent.jsonl
3 | script line 1: "at" is beyond the longest run of 600 seconds | --headless --script far.jsonl
3 | script line 1: "at" is beyond the longest run of 600 seconds | --headless --script late.jsonl
3 | the folder nowhere does not exist      | --headless --script shot_missing.jsonl
3 | the folder nowhere does not exist      | --headless --script dump_missing.jsonl
3 | before the script's last action and its effects were done | --headless --fps 1 --script long_stroke.jsonl
0 | script: stroke of 550 points          | --headless --fps 1 --script fitting_stroke.jsonl
0 | ended at its --seconds/--frames limit before the script's last action | --headless --frames 2 --script quit.jsonl
# accepted values run
0 | screenshot written: shot.png           | --headless --frames 2 --fps 1000 --size 64x8192 --screenshot shot.png
0 | screenshot written: shot2.png          | --headless --seconds 0.05 --fps 1 --size 8192x64 --seed 4294967295 --screenshot shot2.png
0 | loading scene Loading                  | --headless --script quit.jsonl --seed 0 --fps +30
# information
0 | Exit status:                           | --help
ROWS

# Arguments quoted in a refusal cannot restyle the terminal or forge a line.
for bad in $'--size=1\e[31mx2' $'--fps=1\e[2J' $'--bo\ngus' $'--screenshot=no\u202ewhere/a.png' $'--seconds=\xc2\x85'; do
  set +e
  output="$("$game" --headless --data-dir raw "$bad" 2>&1)"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$bad' exited $status, not 2"
  if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xe2\x80\xae' <<<"$output"; then
    fail "the refusal of '$bad' shows a control or bidi character raw: $output"
  fi
  grep -qE '\\(x1b|n|u202e|u0085)' <<<"$output" || fail "the refusal of '$bad' does not show the character escaped: $output"
done

# With a display and without --headless the game opens a window, which has no use for these.
for option in "--script quit.jsonl" "--seconds 1" "--frames 5" "--screenshot shot3.png"; do
  set +e
  output="$(DISPLAY=:nonexistent timeout 20 "$game" --data-dir window $option 2>&1)"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$option' in a window exited $status, not 2: $output"
  grep -qF -- "${option% *} is for headless runs and a window would ignore it; add --headless" <<<"$output" ||
    fail "'$option' in a window gave no clear message: $output"
done

check 0 "doodlemere $version" --version
[ "$("$game" --version)" = "doodlemere $version" ] || fail "--version prints more than the name and version"

# The exit statuses are the same in --help and in the README.
"$game" --help > help.txt
statuses="$(sed -n '/^Exit status:/,$p' help.txt | grep -E '^  [0-9]  ')"
[ "$(wc -l <<<"$statuses")" -ge 4 ] || fail "--help lists too few exit statuses: $statuses"
while IFS= read -r line; do
  grep -qF -- "$line" "$source_dir/README.md" || fail "README.md lacks the exit status line '$line'"
done <<<"$statuses"

# Global options work after a subcommand too, and then the default data directory stays untouched.
"$game" prefs set ClearedLevel --int 4 --data-dir after >/dev/null
[ "$("$game" prefs get ClearedLevel --data-dir after)" = "4" ] || fail "--data-dir after prefs get is ignored"
"$game" prefs dump --data-dir after | grep '"ClearedLevel":4' >/dev/null || fail "--data-dir after prefs dump is ignored"
[ "$("$game" --data-dir after prefs get ClearedLevel)" = "4" ] || fail "--data-dir before prefs is ignored"
[ ! -e "$XDG_DATA_HOME" ] || fail "a run with --data-dir wrote into the default data directory"
echo "cli options: ok"
