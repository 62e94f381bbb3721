#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Extra arguments go to the
# game instead of the default ones (for example --scene EngineDemo, or --bot).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target whirlboom
build="${WB_BUILD_DIR:-$root/build}"
# The arena opens straight away until the main menu exists. Without a display (a server, a
# container) a window cannot open: the bot plays a round headless instead and prints its summary.
if [ $# -eq 0 ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
    echo "No display found: the bot plays a 20 s round headless (give arguments to choose)." >&2
    set -- --scene Game --headless --bot --seed 1 --seconds 20 --summary
  else
    set -- --scene Game
  fi
fi
exec "$build/whirlboom" "$@"
