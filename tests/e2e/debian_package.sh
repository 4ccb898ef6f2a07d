#!/usr/bin/env bash
# CPack builds doodlemere_<version>_amd64.deb with its run-time libraries and fonts declared; the
# package installs into an empty dpkg root, puts the game in the desktop's menu, and removes cleanly.
set -euo pipefail
game="$(realpath "$1")"
source_dir="$(realpath "$2")"
source "$(dirname "$0")/lib.bash"
build_dir="$(dirname "$game")"
enter_workdir

version="$(sed -n 's/^project(doodlemere VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"
cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >cpack.log 2>&1 || { tail -n 30 cpack.log >&2; fail "cpack failed"; }
deb="out/doodlemere_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb (made: $(ls out))"

dpkg-deb --field "$deb" Depends >depends.txt
# Every shared library the game loads must come from a declared package.
for library in libSDL2-2.0 libcairo libpango-1.0 libpangocairo-1.0 librsvg-2 libsqlite3 libcurl; do
  # Each reader takes the whole output, so no writer meets a closed pipe (pipefail would end the test).
  file="$(ldd "$game" | awk -v lib="$library" 'index($1, lib) == 1 && !found { print $3; found = 1 }')"
  [ -n "$file" ] || fail "the game does not link $library"
  package="$(dpkg -S "$(realpath "$file")" 2>/dev/null | sed -n 1p | cut -d: -f1)"
  [ -n "$package" ] || package="$(dpkg -S "$file" | sed -n 1p | cut -d: -f1)"
  grep -qE "(^|, )$package( |,|$)" depends.txt || fail "$library ($package) is not in Depends: $(cat depends.txt)"
done
for font in fonts-dejavu-core fonts-ipaexfont-gothic; do
  grep -q "$font" depends.txt || fail "$font is not in Depends"
done

dpkg-deb --contents "$deb" | awk '{ print $6 }' >contents.txt
for path in ./usr/bin/doodlemere ./usr/share/doodlemere/settings.json \
            ./usr/share/applications/io.github.doodlemere.Doodlemere.desktop \
            ./usr/share/metainfo/io.github.doodlemere.Doodlemere.metainfo.xml \
            ./usr/share/man/man6/doodlemere.6 ./usr/share/icons/hicolor/scalable/apps/io.github.doodlemere.Doodlemere.svg; do
  grep -qxF "$path" contents.txt || fail "the package lacks $path"
done

# Install into an empty dpkg database (its dependencies are the host's), run it, remove it.
if [ "$(id -u)" -ne 0 ]; then
  echo "debian_package: not root, so the install into a dpkg root is left out"
  exit 0
fi
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >dpkg-install.log 2>&1 \
  || { cat dpkg-install.log >&2; fail "dpkg could not install the package"; }
dpkg --root="$root" -s doodlemere | grep '^Status: install ok installed' >/dev/null || fail "dpkg does not list the package as installed"
give_consent "$work/data"
(cd / && "$root/usr/bin/doodlemere" --headless --seconds 5 --data-dir "$work/data" --log "$work/run.log" 2>/dev/null) \
  || fail "the installed game did not run"
expect_contains run.log "INFO Assets from $root/usr/share/doodlemere"
expect_contains run.log "loading scene GameScene"
dpkg --root="$root" --purge doodlemere >dpkg-remove.log 2>&1 || { cat dpkg-remove.log >&2; fail "dpkg could not remove the package"; }
left="$(find "$root" -mindepth 1 -not -path "$root/var/lib/dpkg*" -not -type d)"
[ -z "$left" ] || fail "removing the package left files behind: $(echo "$left" | head -n 5)"
echo "debian_package: ok"
