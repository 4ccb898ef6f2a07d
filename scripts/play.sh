#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, else a short headless demo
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

# The demo agrees on the consent screen and solves the first stage, so it plays on a data directory
# of its own, fresh each time, and never agrees in the player's name.
shot="$PWD/out/doodlemere-headless.png"
demo_data="$PWD/out/demo-data"
mkdir -p "$(dirname "$shot")"
rm -rf "$demo_data"
"$game" --headless --data-dir "$demo_data" --script scripts/demo.jsonl --screenshot "$shot" "$@"
echo "No display found: played the first stage headless (consent given on a fresh demo data directory $demo_data). Screenshot: $shot"
