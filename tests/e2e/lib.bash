# Shared helpers for the end-to-end scripts (sourced, not run as a test: it has no main part).
# Their Python snippets import the helpers beside this file (scene_dump, png_pixels).
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_contains() {  # file fragment
  grep -qF -- "$2" "$1" || { echo "--- $1:" >&2; tail -n 30 "$1" >&2; fail "expected '$2' in $1"; }
}
# Makes a fresh working folder, removed when the script ends, and moves into it; sets $work.
enter_workdir() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}
# Stores the player's consent in a data directory, as tapping BtnConsentOK would, so that a run on it
# starts playing at once. Needs $game (the doodlemere executable) set by the calling script.
give_consent() {  # datadir
  "${game:?give_consent needs \$game}" --data-dir "$1" prefs set GDPR_OK --int 0 >/dev/null ||
    fail "could not store consent in $1"
}
