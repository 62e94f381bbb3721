#!/usr/bin/env bash
# Installs what is missing, checks the style, builds everything and runs every test; then
# again under the sanitizers with a short run of every fuzz target (scripts/test_sanitized.sh),
# and the web build's in a browser.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
step() { echo "==== $1 (at ${SECONDS}s)"; }
step "set-up"
"$root/scripts/setup.sh"
step "style"
"$root/scripts/check_format.sh"
step "layers"
"$root/scripts/check_layers.sh"
step "build"
"$root/scripts/build.sh"
wb_headless
cd "$build"
step "tests"
ctest --output-on-failure --parallel "$jobs"
step "sanitizers and fuzzing"
"$root/scripts/test_sanitized.sh"

# The game in a browser: the web build, then its test in Chromium as a phone.
step "web build"
"$root/scripts/build_web.sh"
step "browser test"
cd "$root/web"
node --test browser.test.mjs
step "all passed"
