#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (or $WB_WEB_DIR): a static site of
# index.html, index.js, index.wasm and index.data that any static host can serve.
#
# Installs what is missing first: Debian's emscripten, ninja, chromium and the tools below,
# and the browser test's npm packages from web/package-lock.json. SDL2 and Box2D are built
# for the web from Debian's own sources into a sysroot kept in the user's cache folder, keyed
# by their versions, emscripten's and this recipe's, so only a change of those rebuilds it
# (SDL's configure is the slow part: every check starts the compiler).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
out="${WB_WEB_DIR:-$root/build-web}"
cache="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/whirlboom"

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# --- packages -------------------------------------------------------------------------------
packages=(
  emscripten ninja-build cmake dpkg-dev python3 chromium
  libsdl2-dev libbox2d-dev nlohmann-json3-dev libstb-dev
)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
    "${missing[@]}"
fi
# Emscripten's JS optimiser takes acorn from Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

if [ ! -f "$root/web/node_modules/playwright-core/package.json" ] ||
  [ "$root/web/package-lock.json" -nt "$root/web/node_modules/playwright-core/package.json" ]; then
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
fi

# --- the web sysroot ------------------------------------------------------------------------
recipe=1  # bump when the flags below change
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
sdl_version="$(source_version libsdl2-dev)"
box2d_version="$(source_version libbox2d-dev)"
em_version="$(dpkg-query -W -f='${Version}' emscripten)"
key="sdl-${sdl_version}_box2d-${box2d_version}_em-${em_version}_r${recipe}"
key="${key//[^A-Za-z0-9._-]/_}"
sysroot="$cache/web-sysroot-$key"

# Runs a command with its output in a log file; on failure shows the log's end and stops.
logged() {
  local log="$1"
  shift
  "$@" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "build_web.sh: failed: $* (log: $log)" >&2
    exit 1
  }
}

# Configures, builds and installs one CMake project for the web into the sysroot being made.
build_for_web() {
  local name="$1" src="$2" type="$3"
  shift 3
  local dir="$work/$name" log="$work/$name.log"
  logged "$log" emcmake cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_INSTALL_PREFIX="$work/sysroot" "$@"
  logged "$log" cmake --build "$dir" --parallel "$jobs"
  logged "$log" cmake --install "$dir"
}

build_sysroot() {
  # A folder of its own, so that two builds at once do not meet; the first to finish wins.
  work="$(mktemp -d "$cache/web-work-XXXXXX")"
  mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/src"

  # Debian's source packages through a private source list, leaving the system's apt alone.
  local list
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -e "$list" ] || continue
    grep -qE 'debian-archive-keyring|debian\.org' "$list" || continue
    grep -q '^Types:.*\bdeb\b' "$list" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$list" >"$work/apt/parts/$(basename "$list")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -nE '/debian/s/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >"$work/apt/parts/sources.list"
  fi
  local apt=(apt-get -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
    -o "Dir::State::Lists=$work/apt/lists")
  logged "$work/apt.log" "${apt[@]}" update
  (cd "$work/src" && logged "$work/apt.log" "${apt[@]}" source "libsdl2=$sdl_version" \
    "box2d=$box2d_version")
  local sdl_src box2d_src
  sdl_src="$(find "$work/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -n1)"
  box2d_src="$(find "$work/src" -maxdepth 1 -type d -name 'box2d-*' | head -n1)"

  echo "Building SDL2 $sdl_version for the web (its configure takes a few minutes)"
  build_for_web sdl "$sdl_src" MinSizeRel -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_HIDAPI=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_THREADS=OFF
  echo "Building Box2D $box2d_version for the web"
  build_for_web box2d "$box2d_src" Release -DBOX2D_BUILD_UNIT_TESTS=OFF \
    -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF -DBUILD_SHARED_LIBS=OFF

  # Header-only libraries come from the host's packages as they are.
  mkdir -p "$work/sysroot/include" "$work/sysroot/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/stb "$work/sysroot/include/"
  cp -r /usr/share/cmake/nlohmann_json "$work/sysroot/share/cmake/"

  mv -T "$work/sysroot" "$sysroot" 2>/dev/null || [ -d "$sysroot" ]
  rm -rf "$work"
}

if [ ! -d "$sysroot" ]; then
  mkdir -p "$cache"
  build_sysroot
fi

# --- the game -------------------------------------------------------------------------------
build_type="${WB_WEB_BUILD_TYPE:-Release}"
emcmake cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DWB_BUILD_TESTS=OFF -DWB_BUILD_BENCH=OFF -DWB_WEB_SITE_DIR="$out" \
  -DCMAKE_PREFIX_PATH="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" >/dev/null
cmake --build "$out/cmake" --parallel "$jobs" "$@"
echo "Web build ready in $out"
