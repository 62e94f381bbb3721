#!/usr/bin/env bash
# Soaks the arena under the sanitizers (build-asan/, or $WB_ASAN_BUILD_DIR) for MINUTES: the
# bot plays back to back, one process per seed (1, 2, 3, ...) of $WB_SOAK_SECONDS game seconds
# (default 600), and within it run after run when the game offers --runs. A line per process
# shows frames, runs, error lines, leaked bytes and the live objects at its end and at most;
# the totals follow. First a short headless game of the plain build (build/, or $WB_BUILD_DIR)
# runs under valgrind, which sees what the sanitizers' own build cannot: the plain binary's
# memory use as it ships. Fails on any error line, leak, sanitizer or valgrind report or crash.
set -euo pipefail
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: scripts/soak.sh MINUTES" >&2
  exit 2
fi
minutes="$1"
source "$(dirname "$0")/lib.sh"
build="$asan_build"
seconds="${WB_SOAK_SECONDS:-600}"
# shellcheck source=sanitizer_env.sh
source "$root/scripts/sanitizer_env.sh"
wb_sanitizer_build "$build" --target whirlboom wb_keep_gl_driver_loaded >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/wb-soak-XXXXXX")"
mkdir -p "$work/data" "$work/kept"

if command -v valgrind >/dev/null; then
  "$root/scripts/build.sh" --target whirlboom >/dev/null
  plain="${WB_BUILD_DIR:-$root/build}/whirlboom"
  echo "valgrind: 600 frames of the arena, plain build"
  if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind -q --error-exitcode=99 \
    --leak-check=no --log-file="$work/kept/valgrind.txt" "$plain" --headless --scene Game \
    --bot --seed 1 --frames 600 --log-level error --data-dir "$work/data" >/dev/null 2>&1; then
    echo "FAILED: valgrind found invalid accesses, see $work/kept/valgrind.txt" >&2
    exit 1
  fi
  rm -f "$work/kept/valgrind.txt" "$work/data"/*
else
  echo "valgrind is not installed: skipping its run" >&2
fi
wb_sanitizer_env "$build" "$work/reports"
wb_fast_rasteriser  # the bot's games draw the recorder's pictures all along
wb_headless
bin="$build/whirlboom"
runs_option=()
if "$bin" --help | grep -q -- '--runs'; then runs_option=(--runs 1000000); fi

field() {  # field NAME JSON -> the number, or empty
  sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p" <<<"$2" | head -n1
}

echo "Soaking for $minutes minute(s), $seconds game seconds a process${runs_option:+, with --runs}; work folder $work"
printf '%8s %6s %9s %5s %6s %8s %13s\n' "time" "seed" "frames" "runs" "errors" "leaked" "live/most"
start=$SECONDS
end=$((start + minutes * 60))
seed=0 total_frames=0 total_runs=0 total_errors=0 total_leaked=0 reports=0 crashes=0
live_min="" live_max=0 most_max=0
while [ $SECONDS -lt $end ]; do
  seed=$((seed + 1))
  rc=0
  "$bin" --headless --scene Game --bot --seed "$seed" --seconds "$seconds" --summary \
    --fail-on-error --log-level warning --data-dir "$work/data" "${runs_option[@]}" \
    >"$work/out.txt" 2>"$work/err.txt" || rc=$?
  summary="$(grep '^{' "$work/out.txt" | tail -n1 || true)"
  frames="$(field frames "$summary")"
  runs="$(field runs "$summary")"
  live="$(field liveObjects "$summary")"
  most="$(field maxLiveObjects "$summary")"
  errors="$(grep -c '^\[error\]' "$work/err.txt" || true)"
  leaked=0
  for f in "$work/reports"/*; do
    [ -s "$f" ] || continue
    bytes="$(sed -n 's/.*SUMMARY: AddressSanitizer: \([0-9]*\) byte(s) leaked.*/\1/p' "$f" | head -n1)"
    if [ -n "$bytes" ]; then leaked=$((leaked + bytes)); else reports=$((reports + 1)); fi
    mv "$f" "$work/kept/seed$seed-$(basename "$f")"
  done
  if [ -z "$summary" ] || { [ "$rc" -ne 0 ] && [ "$errors" -eq 0 ] && [ "$leaked" -eq 0 ]; }; then
    crashes=$((crashes + 1))
    cp "$work/err.txt" "$work/kept/seed$seed-stderr.txt"
  fi
  [ "$errors" -gt 0 ] && cp "$work/err.txt" "$work/kept/seed$seed-stderr.txt"
  total_frames=$((total_frames + ${frames:-0}))
  total_runs=$((total_runs + ${runs:-1}))
  total_errors=$((total_errors + errors))
  total_leaked=$((total_leaked + leaked))
  if [ -n "$live" ]; then
    [ -z "$live_min" ] || [ "$live" -lt "$live_min" ] && live_min="$live"
    [ "$live" -gt "$live_max" ] && live_max="$live"
  fi
  [ -n "$most" ] && [ "$most" -gt "$most_max" ] && most_max="$most"
  elapsed=$((SECONDS - start))
  printf '%5dm%02ds %6d %9s %5s %6d %8d %13s\n' $((elapsed / 60)) $((elapsed % 60)) "$seed" \
    "${frames:-?}" "${runs:-1}" "$errors" "$leaked" "${live:-?}/${most:-?}"
done
echo "Total: $seed processes, $total_runs runs, $total_frames frames, $total_errors error lines," \
  "$total_leaked bytes leaked, $reports other sanitizer reports, $crashes crashes;" \
  "live objects at the end of a process ${live_min:-?} to $live_max, at most $most_max"
if [ $((total_errors + total_leaked + reports + crashes)) -gt 0 ]; then
  echo "FAILED: the findings are in $work/kept" >&2
  exit 1
fi
rm -rf "$work"
