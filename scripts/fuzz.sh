#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from its corpus
# in fuzz/corpus/<name> (new inputs go to a scratch folder, so the repository stays as it is).
# FUZZ_SECONDS sets the time per fuzzer (default 20). A crash prints the input as Base64 and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
jobs="$(nproc 2>/dev/null || echo 2)"
build=build/fuzz

bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOODLEMERE_FUZZ=ON \
  -DDOODLEMERE_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for corpus in fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  mkdir -p "$scratch/$name"
  echo "fuzz: $name for ${seconds}s"
  if ! (cd "$scratch" && "$OLDPWD/$build/fuzz/${name}_fuzzer" "$scratch/$name" "$OLDPWD/$corpus" \
          -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 >"$scratch/$name.log" 2>&1); then
    tail -n 40 "$scratch/$name.log" >&2
    for crash in "$scratch"/crash-* "$scratch"/timeout-* "$scratch"/oom-*; do
      [ -f "$crash" ] && echo "fuzz: $name failed on $(basename "$crash"), input as Base64: $(base64 -w0 "$crash")" >&2
    done
    failed=1
  else
    grep -E '^stat::number_of_executed_units' "$scratch/$name.log" || true
  fi
done
exit "$failed"
