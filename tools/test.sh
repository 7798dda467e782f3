#!/usr/bin/env bash
# Builds everything (the game, the tests, the benchmarks) and runs the tests, first in the
# optimised build, then in the AddressSanitizer + UndefinedBehaviorSanitizer build, then a short
# soak run in a sanitizer build.
# Tests that need a window run under Xvfb when no display is set.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash tools/setup.sh
jobs="$(nproc)"

run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 720x1280x24" ctest --preset "$1"
  else
    ctest --preset "$1"
  fi
}

for preset in release sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  run_ctest "$preset"
done

# A short soak in a sanitizer build (the clang one when it is built, else GCC's): ten game
# minutes of autoplay, failing on any sanitizer report or on memory that keeps growing.
soak_build=build/sanitize
[ -x build/fuzz/app/driftwood ] && soak_build=build/fuzz
echo "== soak (10 game minutes, $soak_build)"
bash tools/soak.sh --minutes 10 --build "$soak_build"
