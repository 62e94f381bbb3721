#!/usr/bin/env bash
# Configures and builds everything into build/ (or $WB_BUILD_DIR).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${WB_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --parallel "$jobs" "$@"
