#!/usr/bin/env bash
# Installs the Debian packages the game, the server and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libbox2d-dev libopenal-dev libenet-dev
  nlohmann-json3-dev libmsgpack-cxx-dev libtweeny-dev
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libboost-dev zlib1g-dev
  nginx openssl
  libnotify-dev libnotify-bin
  libicu-dev
  libhiredis-dev redis-server
  fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb xauth openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: these packages are missing and I cannot install them (not root, no sudo):" >&2
  echo "  ${missing[*]}" >&2
  echo "ask an administrator to run: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
