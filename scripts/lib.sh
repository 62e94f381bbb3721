# The defaults every script shares; sourced, never run. After it:
#   $root          the checkout
#   $build         the build folder (build/, or $WB_BUILD_DIR)
#   $asan_build    the sanitizer build folder (build-asan/, or $WB_ASAN_BUILD_DIR)
#   $jobs          parallel jobs: $WB_JOBS, or the cores; at most 8, since more than that
#                  only costs memory on big machines that share their cores
#   wb_headless    exports the SDL drivers of a run without a screen or a sound card, unless
#                  the caller chose others
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WB_BUILD_DIR:-$root/build}"
asan_build="${WB_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${WB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

wb_headless() {
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
}
