#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target whirlboom
build="${WB_BUILD_DIR:-$root/build}"
if [ $# -eq 0 ]; then
  set -- --headless --scene EngineDemo --seconds 3
fi
exec "$build/whirlboom" "$@"
