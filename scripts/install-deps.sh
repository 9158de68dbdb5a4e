#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the device need, when they are missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang-format
  libsqlite3-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libgif-dev libjpeg-dev libpng-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libsdl2-dev libssl-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
