#!/usr/bin/env bash
# Renders every sound effect and music clip to 16-bit WAV files in OUT_DIR (or only the
# clips named after it) and prints each clip's peak and, for music loops, the seam jump.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: scripts/render_sounds.sh OUT_DIR [CLIP...]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WB_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${WB_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --parallel 2 --target render_audio >/dev/null
exec "$build/render_audio" "$@"
