#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the web build's in a
# browser too.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${WB_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$build"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 8 ] && jobs=8
ctest --output-on-failure --parallel "$jobs"

# The game in a browser: the web build, then its test in Chromium as a phone.
"$root/scripts/build_web.sh"
cd "$root/web"
node --test browser.test.mjs
