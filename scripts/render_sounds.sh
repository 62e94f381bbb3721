#!/usr/bin/env bash
# Renders every sound effect and music clip to 16-bit WAV files in OUT_DIR (or only the
# clips named after it) and prints each clip's peak, DC offset and spectrum and, for music
# loops, the seam jump. The renderer is built in a folder of its own (build-sounds/), so the
# main build/ is never reconfigured.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: scripts/render_sounds.sh OUT_DIR [CLIP...]" >&2
  exit 2
fi
source "$(dirname "$0")/lib.sh"
build="$root/build-sounds"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWB_BUILD_TESTS=OFF \
    -DWB_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$jobs" --target render_audio >/dev/null
exec "$build/render_audio" "$@"
