#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a game that runs from any working directory and
# reads its assets from the prefix, with a desktop entry, icons, metainfo and a man page that
# lists exactly the options `--help` lists.
set -euo pipefail
game="$(realpath "$1")"
source "$(dirname "$0")/lib.bash"
build_dir="$(dirname "$game")"
enter_workdir

cmake --install "$build_dir" --prefix "$work/prefix" >install.log 2>&1 || { cat install.log >&2; fail "cmake --install failed"; }

app_id=io.github.doodlemere.Doodlemere
for installed in bin/doodlemere share/doodlemere/settings.json share/doodlemere/Stages/stages.json \
                 share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
                 share/man/man6/doodlemere.6 share/icons/hicolor/scalable/apps/$app_id.svg; do
  [ -f "prefix/$installed" ] || fail "the install lacks $installed"
done
if command -v rsvg-convert >/dev/null; then
  for size in 16 32 48 64 128 256; do
    png="prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || fail "no ${size}px icon"
    python3 - "$png" "$size" <<'PY' || fail "$png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
width, height = struct.unpack('>II', data[16:24])
sys.exit(0 if data[:8] == b'\x89PNG\r\n\x1a\n' and width == height == int(sys.argv[2]) else 1)
PY
  done
fi

# Run the installed game from an unrelated directory, with the source tree out of reach.
mkdir elsewhere
give_consent "$work/data"
(cd elsewhere && env -u DOODLEMERE_ASSETS "$work/prefix/bin/doodlemere" --headless --seconds 5 \
   --data-dir "$work/data" --screenshot shot.png --log "$work/run.log" 2>/dev/null) || fail "the installed game did not run"
expect_contains run.log "INFO Assets from $work/prefix/share/doodlemere"
expect_contains run.log "loading scene GameScene"
[ -s elsewhere/shot.png ] || fail "the installed game wrote no screenshot"
if grep -q '^ERROR' run.log; then fail "the installed game logged errors: $(grep '^ERROR' run.log | head -n 3)"; fi

# The desktop entry and metainfo pass the freedesktop validators.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate refused the entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "prefix/share/metainfo/$app_id.metainfo.xml" >appstream.log 2>&1 \
    || { cat appstream.log >&2; fail "appstreamcli refused the metainfo"; }
fi

# The man page and --help name the same long options.
"$game" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u >help.options
sed -n '/^\.SH OPTIONS/,/^\.SH COMMANDS/p' "prefix/share/man/man6/doodlemere.6" | sed 's/\\-/-/g' \
  | grep -oE -- '--[a-z][a-z-]*' | sort -u >man.options
diff help.options man.options >options.diff || { cat options.diff >&2; fail "the man page and --help list different options (< help, > man)"; }
for command in prefs check-stages reminders; do
  grep -q "^$command " <("$game" --help | sed -n '/^Subcommands:/,/^$/p' | sed 's/^ *//') || fail "--help lost $command"
  grep -q "^\.B $command$" "prefix/share/man/man6/doodlemere.6" || fail "the man page does not describe $command"
done
echo "install_prefix: ok"
