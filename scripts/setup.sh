#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run. Only what is missing
# is installed; apt-get update runs once, and only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config g++
  libsdl2-dev libbox2d-dev nlohmann-json3-dev libstb-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libgtest-dev googletest libbenchmark-dev
  clang-format
  clang-14 libclang-rt-14-dev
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

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
