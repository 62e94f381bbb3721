# Sourced, after lib.sh (its $root and $jobs), by the scripts that run the sanitizer build
# (test_sanitized.sh, soak.sh, fuzz.sh).
#   wb_sanitizer_build BUILD_DIR [ARGS]     - configures (clang, AddressSanitizer and
#     UndefinedBehaviorSanitizer, the fuzz targets, no benchmarks) and builds; ARGS go to the
#     build, for example --target whirlboom.
#   wb_sanitizer_env BUILD_DIR REPORT_DIR  - exports what every sanitized process needs: each
#     sanitizer report goes to a file in REPORT_DIR (child processes included, whose output a
#     test may not show), leaks of the GL driver itself are suppressed, and the driver stays
#     mapped so that its leaks can be told apart from ours.
#   wb_sanitizer_reports REPORT_DIR        - prints every report found; fails when there is one.
wb_sanitizer_build() {
  local build="$1"
  shift
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWB_SANITIZE=ON -DWB_FUZZ=ON -DWB_BUILD_BENCH=OFF \
    -DWB_FUZZ_SMOKE_SECONDS="${WB_FUZZ_SMOKE_SECONDS:-20}" >/dev/null
  cmake --build "$build" --parallel "$jobs" "$@"
}

wb_sanitizer_env() {
  local build reports="$2" root shim
  build="$(cd "$1" && pwd)"
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  shim="$build/tests/sanitizer/libkeep_gl_driver_loaded.so"
  if [ ! -f "$shim" ]; then
    echo "$shim is missing: build $build with -DWB_SANITIZE=ON first" >&2
    return 1
  fi
  rm -rf "$reports"
  mkdir -p "$reports"
  reports="$(cd "$reports" && pwd)"
  export ASAN_OPTIONS="log_path=$reports/report:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="log_path=$reports/report:print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
  export LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}"
  # Mesa's simpler software rasteriser: with the LLVM-based one, LeakSanitizer's exit scan now
  # and then crashes on LLVM's thread-local storage ("Tracer caught signal 11"), seen in short
  # runs that open a window and quit. Long bot runs, which draw the recorder's pictures all
  # along, are far too slow on it and take the LLVM one (wb_fast_rasteriser).
  export GALLIUM_DRIVER=softpipe
}

wb_fast_rasteriser() {
  export GALLIUM_DRIVER=llvmpipe
}

# True when REPORT_DIR holds reports and every one is LeakSanitizer's own tracer crashing (a
# fault of the sanitizer runtime with the GL driver's threads, not a finding in our code).
wb_only_tracer_crashes() {
  local reports="$1" f found=0
  for f in "$reports"/*; do
    [ -s "$f" ] || continue
    grep -q "Tracer caught signal" "$f" || return 1
    found=1
  done
  [ $found -eq 1 ]
}

wb_sanitizer_reports() {
  local reports="$1" found=0 f
  for f in "$reports"/*; do
    [ -s "$f" ] || continue
    if [ $found -eq 0 ]; then
      echo >&2
      echo "==== SANITIZER REPORTS ====" >&2
    fi
    found=$((found + 1))
    echo "---- $f" >&2
    cat "$f" >&2
  done
  if [ $found -gt 0 ]; then
    echo "==== $found sanitizer report(s): FAILED ====" >&2
    return 1
  fi
  return 0
}
