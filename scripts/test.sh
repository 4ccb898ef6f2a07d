#!/usr/bin/env bash
# Builds the game and runs every test. With "asan" as first argument: the sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-dev}"
jobs="$(nproc 2>/dev/null || echo 2)"

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
