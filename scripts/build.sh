#!/usr/bin/env bash
# Configures and builds everything into build/ (or $WB_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WB_BUILD_DIR:-$root/build}"
jobs="${WB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# More jobs than cores only costs memory; keep it modest on big machines that share their cores.
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${WB_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --parallel "$jobs" "$@"
