#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, else a short headless run
# that writes a screenshot and says where it is. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc 2>/dev/null || echo 2)"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target doodlemere

game=build/release/doodlemere
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

shot="$PWD/out/doodlemere-headless.png"
mkdir -p "$(dirname "$shot")"
"$game" --headless --seconds 5 --screenshot "$shot" "$@"
echo "No display found: ran 5 seconds headless. Screenshot: $shot"
