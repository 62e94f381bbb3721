#!/usr/bin/env bash
# Fails when a file under src/ includes a folder on a floor above its own. The floors are
# listed once, here, lowest first: a file may include its own folder and any floor below it,
# never one above, so the folders form no circle. A subfolder belongs to its folder
# (run/power_ups is run); the engine's folders are platform/<name>. A new folder must be
# given its floor here before anything in it builds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

floors=(
  # The engine layer.
  platform/core      # objects, lifecycle, events, delayed calls, routines, pointer state
  platform/data      # reflection codecs, scene and template files
  platform/render    # sprites, camera, batches, post pass
  platform/animation # animator, controllers, sprite library
  platform/physics   # the physics world and its components
  platform/audio     # mixer, clips, synth
  platform/storage   # stored settings
  platform/ui        # widgets, layout, text
  platform/input     # scripted pointer input
  platform/services  # application, recorder and clip player, URL opener
  platform/screens   # the engine's own dialogs: consent, rating prompt
  platform/runtime   # one process's engine: world, settings, services, audio
  platform/backend   # SDL2 and the browser: window, pointer, main loop
  # The game.
  prefs     # stored player preferences and the weapon kinds
  animators # small generic animators
  arena     # the arena's art helpers
  audio     # sound and music managers and players
  combat    # living beings, weapons, the hero, enemies, the spawner
  camera    # the camera rig
  run       # level controller, end screens, rewards, power-ups, weapon selection
  hud       # HUD, alerts, screen effects
  story     # dialogue, intro director and script
  ui        # scene changes, main menu, toggles, consent
  app       # main(), command line, bot, demos
)

declare -A floor_of
for i in "${!floors[@]}"; do floor_of[${floors[$i]}]=$i; done

folder_of() {  # src-relative path -> its folder
  local path=$1
  case $path in
    platform/*/*) path=${path#platform/}; echo "platform/${path%%/*}" ;;
    */*) echo "${path%%/*}" ;;
    *) echo "" ;;
  esac
}

status=0
cd "$root/src"
while IFS= read -r -d '' file; do
  file=${file#./}
  own=$(folder_of "$file")
  if [ -z "${floor_of[$own]+x}" ]; then
    echo "check_layers: src/$file is in $own/, which has no floor in scripts/check_layers.sh" >&2
    status=1
    continue
  fi
  while IFS= read -r inc; do
    [ -f "$inc" ] || continue  # a system or library header
    other=$(folder_of "$inc")
    [ -z "$other" ] || [ "$other" = "$own" ] && continue
    if [ -z "${floor_of[$other]+x}" ]; then
      echo "check_layers: src/$file includes $inc from $other/, which has no floor" >&2
      status=1
    elif [ "${floor_of[$other]}" -gt "${floor_of[$own]}" ]; then
      echo "check_layers: src/$file includes $inc: $other/ is on a floor above $own/" >&2
      status=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
[ $status -eq 0 ] && echo "check_layers: every include keeps to its floor"
exit $status
