#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, driftwood.js, .wasm, .data) with
# Debian's emscripten; the first run installs it and compiles the libraries (tools/web_deps.sh).
# Extra arguments are build targets (default: the game). Serve the folder with
#   python3 -m http.server 8000 --directory build/web
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
export NODE_PATH=/usr/share/nodejs
deps="$(bash tools/web_deps.sh | tail -n 1)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset web -DDRIFTWOOD_WEB_DEPS="$deps" "${launcher[@]}" >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(driftwood)
cmake --build --preset web -j "$(nproc)" --target "${targets[@]}"
for f in index.html driftwood.js driftwood.wasm driftwood.data; do
  printf 'web: %-15s %8d bytes\n' "$f" "$(stat -c %s "build/web/$f")"
done
