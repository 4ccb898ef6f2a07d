#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test; quick when all is there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ninja-build
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libcairo2-dev libpango1.0-dev librsvg2-dev
  fonts-dejavu-core fonts-ipaexfont-gothic
  libsqlite3-dev sqlite3 libcurl4-openssl-dev
  nlohmann-json3-dev libcli11-dev
  xvfb xauth xdotool
  librsvg2-bin desktop-file-utils appstream
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
