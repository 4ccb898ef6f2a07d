# Shared helpers for the end-to-end scripts (sourced, not run as a test: it has no main part).
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_contains() {  # file fragment
  grep -qF -- "$2" "$1" || { echo "--- $1:" >&2; tail -n 30 "$1" >&2; fail "expected '$2' in $1"; }
}
