#!/usr/bin/env bash
# Builds everything (the game, the tests, the benchmarks) and runs the tests, first in the
# optimised build, then in the fuzz build (clang with AddressSanitizer +
# UndefinedBehaviorSanitizer, which also holds the fuzz targets), then runs each fuzz target for
# a bounded time (tools/fuzz.sh). The GCC `sanitize` preset stays for developers; CI uses the
# clang build in its place so that a two-core machine builds the game twice, not three times.
# Tests that need a window run under Xvfb when no display is set.
# Then the web version: the web build, its unit tests under node, the page's tests, and the
# game in headless Chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash tools/setup.sh
jobs="$(nproc)"

# DRIFTWOOD_LEAN_DISK=1 (CI sets it) drops what a finished step no longer needs, so that the run
# fits a small disk: the optimised build's objects once its tests and benchmarks have run (its
# executables stay for the browser test's comparisons), the fuzz build once its targets have run.
lean_disk="${DRIFTWOOD_LEAN_DISK:-0}"
report_disk() {
  echo "   disk: $(df -h --output=avail . | tail -1 | tr -d ' ') free"
}
drop_objects() {
  [ "$lean_disk" = 1 ] || return 0
  find "$1" \( -name '*.o' -o -name '*.gch' -o -name '*.pch' -o -name '*.a' \) -delete
  report_disk
}
report_disk

run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 720x1280x24" ctest --preset "$1"
  else
    ctest --preset "$1"
  fi
}

build_and_test() {
  echo "== $1 build"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  report_disk
  echo "== $1 tests"
  run_ctest "$1"
}

build_and_test release
# Every benchmark once, for a few iterations: a benchmark whose scenario no longer finishes
# fails here rather than on the day someone measures.
echo "== benchmark smoke run"
bash tools/bench_smoke.sh build/release
drop_objects build/release

build_and_test fuzz

# A short soak in a sanitizer build (the clang one when it is built, else GCC's): ten game
# minutes of autoplay, failing on any sanitizer report or on memory that keeps growing.
soak_build=build/sanitize
[ -x build/fuzz/app/driftwood ] && soak_build=build/fuzz
echo "== soak (10 game minutes, $soak_build)"
bash tools/soak.sh --minutes 10 --build "$soak_build"

echo "== fuzz targets"
bash tools/fuzz.sh
if [ "$lean_disk" = 1 ]; then
  rm -rf build/fuzz
  report_disk
fi

# The browser build (Debian's emscripten; libraries compiled into a cache on first use), the
# engine and game unit tests compiled to WebAssembly and run under node, the page's own tests,
# and the game played in headless Chromium.
echo "== web build"
bash tools/web.sh all
echo "== web unit tests"
ctest --preset web -j "$jobs"
echo "== web page tests"
node --test tests/web/page_test.mjs
python3 tests/web/font_subset_test.py
echo "== web build in a browser"
python3 tests/web/browser_test.py
