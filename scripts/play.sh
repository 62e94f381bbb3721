#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Extra arguments go to the
# game instead of the default ones (for example --scene EngineDemo, or --bot).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target whirlboom
build="${WB_BUILD_DIR:-$root/build}"
# The game opens on its main menu. Without a display (a server, a container) a window cannot
# open: the bot plays a round of the arena headless instead and prints its summary.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  echo "No display found: the bot plays a 20 s round headless (give arguments to choose)." >&2
  set -- --scene Game --headless --bot --seed 1 --seconds 20 --summary
fi
exec "$build/whirlboom" "$@"
