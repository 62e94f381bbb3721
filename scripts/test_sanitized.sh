#!/usr/bin/env bash
# Builds the tests and the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-asan/ (or $WB_ASAN_BUILD_DIR), runs every test under them and each fuzz
# target for $WB_FUZZ_SMOKE_SECONDS (default 20) over its corpus. Fails on a failed test and
# on any sanitizer report, printed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WB_ASAN_BUILD_DIR:-$root/build-asan}"
# shellcheck source=sanitizer_env.sh
source "$root/scripts/sanitizer_env.sh"
wb_sanitizer_build "$build"

jobs="${WB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
[ "$jobs" -gt 8 ] && jobs=8
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
wb_sanitizer_env "$build" "$build/sanitizer-reports"
status=0
(cd "$build" && ctest --output-on-failure --parallel "$jobs") || status=$?
wb_sanitizer_reports "$build/sanitizer-reports" || status=1
exit $status
