#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Extra arguments go to the
# game instead of the default ones (for example --scene EngineDemo, or --bot).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target whirlboom
build="${WB_BUILD_DIR:-$root/build}"
# The arena opens straight away until the main menu exists.
if [ $# -eq 0 ]; then
  set -- --scene Game
fi
exec "$build/whirlboom" "$@"
