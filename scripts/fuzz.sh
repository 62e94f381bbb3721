#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz for MINUTES each, all at once, under the sanitizers
# (build-asan/, or $WB_ASAN_BUILD_DIR). New inputs collect in build-asan/fuzz/<target>/corpus,
# crashing ones in build-asan/fuzz/<target>/artifacts (copy the worth-keeping ones to
# tests/fuzz/corpus/<target>/). Prints each target's runs and fails on any finding.
set -euo pipefail
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh MINUTES [TARGET...]" >&2
  exit 2
fi
minutes="$1"
shift
source "$(dirname "$0")/lib.sh"
build="$asan_build"
# shellcheck source=sanitizer_env.sh
source "$root/scripts/sanitizer_env.sh"
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
  targets=(fuzz_loader fuzz_settings fuzz_input_script fuzz_command_line fuzz_data_files)
wb_sanitizer_build "$build" --target "${targets[@]}" wb_keep_gl_driver_loaded
wb_sanitizer_env "$build" "$build/fuzz/reports"

pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  # Inputs up to a settings file's size limit, so that a cost growing faster than the input shows.
  "$build/tests/fuzz/$t" -max_total_time=$((minutes * 60)) -timeout=25 -max_len=1100000 \
    -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/tests/fuzz/corpus/$t" \
    >"$work/log.txt" 2>&1 &
  pids+=($!)
done
echo "Fuzzing ${targets[*]} for $minutes minute(s) each; logs in $build/fuzz/<target>/log.txt"

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  rc=0
  wait "${pids[$i]}" || rc=$?
  log="$build/fuzz/$t/log.txt"
  runs="$(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}')"
  rss="$(grep -m1 '^stat::peak_rss_mb' "$log" | awk '{print $2}')"
  corpus="$(find "$build/fuzz/$t/corpus" -type f | wc -l)"
  if [ "$rc" -eq 0 ]; then
    printf '%-20s ok      %10s runs  peak %5s MB  %5s new inputs\n' "$t" "${runs:-?}" "${rss:-?}" "$corpus"
  else
    status=1
    printf '%-20s FAILED  (exit %s)\n' "$t" "$rc"
    grep -E '^==[0-9]+==ERROR|^SUMMARY|invariant broken|Test unit written' "$log" | head -5 || true
  fi
done
wb_sanitizer_reports "$build/fuzz/reports" || status=1
exit $status
