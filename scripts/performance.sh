#!/usr/bin/env bash
# Builds the release preset (with benchmarks) and regenerates docs/performance.md from every
# benchmark and measurement of the project. Takes a few minutes; run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"
python3 tools/performance_table.py build/release docs/performance.md
