#!/usr/bin/env bash
# Builds the game if needed and runs it. Extra arguments go to the game (see --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target driftwood
exec ./build/release/app/driftwood "$@"
