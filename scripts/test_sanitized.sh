#!/usr/bin/env bash
# Builds the tests and the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into build-asan/ (or $WB_ASAN_BUILD_DIR), runs every test under them and each fuzz
# target for $WB_FUZZ_SMOKE_SECONDS (default 20) over its corpus. Fails on a failed test and
# on any sanitizer report, printed at the end.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build="$asan_build"
# shellcheck source=sanitizer_env.sh
source "$root/scripts/sanitizer_env.sh"
wb_sanitizer_build "$build"

wb_headless
reports="$build/sanitizer-reports"
wb_sanitizer_env "$build" "$reports"

# group CTEST_ARGS...: runs those tests; when they fail only because LeakSanitizer's tracer
# crashed, the failed ones run once more (the crash is kept aside and counted).
tracer_crashes=0
group() {
  local rc=0 f
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" "$@") || rc=$?
  if [ $rc -ne 0 ] && wb_only_tracer_crashes "$reports"; then
    mkdir -p "$build/sanitizer-tracer-crashes"
    for f in "$reports"/*; do
      [ -s "$f" ] || continue
      tracer_crashes=$((tracer_crashes + 1))
      mv "$f" "$build/sanitizer-tracer-crashes/"
    done
    echo "LeakSanitizer's tracer crashed at a process exit; the failed tests run again" >&2
    rc=0
    (cd "$build" && ctest --output-on-failure --rerun-failed) || rc=$?
  fi
  return $rc
}

status=0
# The bot's long games of the binary draw with the LLVM rasteriser, the rest with the simpler one.
long='^(ArenaRun|IntroRun|RunFlowBinary)\.'
group -E "$long" || status=$?
wb_fast_rasteriser
group -R "$long" || status=$?
wb_sanitizer_reports "$reports" || status=1
[ $tracer_crashes -gt 0 ] && echo "LeakSanitizer's tracer crashed $tracer_crashes time(s); those tests passed again" >&2
exit $status
