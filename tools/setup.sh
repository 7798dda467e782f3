#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, test and run. Idempotent: does
# nothing when everything is already there. As root it runs apt-get; otherwise it prints the
# exact command to run.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libsdl2-dev libbullet-dev librecast-dev libstb-dev
  libgl-dev libegl-dev libgl1-mesa-dri
  fonts-wqy-microhei
  xvfb xauth
  clang-format
  clang libclang-rt-14-dev
  nodejs python3-fonttools chromium python3-pil brotli
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: these Debian packages are missing: ${missing[*]}"
  echo "setup: install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
