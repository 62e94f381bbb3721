#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Extra arguments go to the
# game instead of the default ones (for example --scene EngineDemo, or --bot).
#   scripts/play.sh --web [--lan]   builds the browser version and serves it on this machine
#                                   (--lan: to the whole network, for a phone on the same Wi-Fi)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
if [ "${1:-}" = "--web" ]; then
  host=127.0.0.1
  if [ "${2:-}" = "--lan" ]; then
    host=0.0.0.0
  elif [ $# -gt 1 ]; then
    echo "usage: scripts/play.sh --web [--lan]" >&2
    exit 2
  fi
  "$root/scripts/build_web.sh"
  [ "$host" = 0.0.0.0 ] &&
    echo "Warning: serving to every machine on the network, not only this one (Ctrl-C stops it)." >&2
  exec python3 "$root/web/serve.py" "${WB_WEB_DIR:-$root/build-web}" --host "$host" \
    --port "${WB_WEB_PORT:-8000}"
fi
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target whirlboom
# The game opens on its main menu. Without a display (a server, a container; an offscreen or
# dummy video driver shows nothing either) a window cannot be seen: the bot plays a round of
# the fight headless instead and prints its summary. That round keeps its settings in a
# scratch folder with the story already told, so it shows a fight and leaves the player's own
# progress alone.
no_display=0
if [ $# -eq 0 ]; then
  case "${SDL_VIDEODRIVER:-}" in
    offscreen | dummy) no_display=1 ;;
    "") [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && no_display=1 ;;
  esac
fi
if [ "$no_display" = 1 ]; then
  data="$(mktemp -d "${TMPDIR:-/tmp}/whirlboom-play.XXXXXX")"
  trap 'rm -rf "$data"' EXIT
  printf '{"WB_IntroPart1Played": 1, "WB_IntroFinished": 1}\n' >"$data/settings.json"
  echo "No display found: the bot plays a 20 s round of the fight headless (give arguments to choose)." >&2
  status=0
  "$build/whirlboom" --scene Game --headless --bot --seed 1 --seconds 20 --summary \
    --data-dir "$data" || status=$?
  exit "$status"
fi
exec "$build/whirlboom" "$@"
