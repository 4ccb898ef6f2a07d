#!/usr/bin/env bash
# The build's layering: game code (everything under src/ but the engine) includes no system library
# header. The build already keeps their include folders from the game; some (SQLite, libcurl) sit in
# /usr/include, where only this check catches them.
set -euo pipefail
source_dir="$2"
source "$(dirname "$0")/lib.bash"

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|cairo[^>"]*|pango[^>"]*|librsvg/[^>"]*|glib[^>"]*|sqlite3\.h|curl/[^>"]*)[>"]'
hits="$(cd "$source_dir" && grep -rnE "$pattern" src app --include='*.h' --include='*.cpp' | grep -v '^src/platform/' || true)"
[ -z "$hits" ] || fail "game code includes a system library directly:
$hits"

# The check itself must see such an include.
probe="$(mktemp)"
trap 'rm -f "$probe"' EXIT
printf '#include <sqlite3.h>\n' > "$probe"
grep -qE "$pattern" "$probe" || fail "the include pattern no longer matches a plain system include"
echo "layering: ok"
