#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten; the first run installs it and
# compiles the libraries (tools/web_deps.sh). Extra arguments are build targets (default: the
# game). When the game is built, the deployable page alone goes into build/web/site/: the page,
# its script, program and data, the manifest with its icons and the service worker (keyed by
# the digest of the other files), each with a brotli (.br) and a gzip (.gz) copy beside it, and
# the size budgets are printed and checked. Serve the folder with
#   python3 tools/serve_web.py            (http://127.0.0.1:8000/)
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
jobs="$(nproc)"
[ "$jobs" -le 4 ] || jobs=4  # a shared machine
cmake --build --preset web -j "$jobs" --target "${targets[@]}"
case " ${targets[*]} " in *" driftwood "*|*" all "*) ;; *) exit 0 ;; esac

# The deployable page.
site=build/web/site
rm -rf "$site"
mkdir -p "$site" build/web/tools
for f in index.html driftwood.js driftwood.wasm driftwood.data; do cp "build/web/$f" "$site/"; done
cp web/manifest.webmanifest "$site/"
# The icons: the game's own logo painter, compiled for this machine.
icon_tool=build/web/tools/web_icon
icon_sources=(tools/web_icon.cpp app/art/shell_sprites.cpp app/art/painter.cpp)
if [ ! -x "$icon_tool" ] || [ -n "$(find "${icon_sources[@]}" app/art/*.h -newer "$icon_tool")" ]; then
  c++ -std=c++20 -O1 -I. "${icon_sources[@]}" -o "$icon_tool"
fi
"$icon_tool" "$site" 192 512
# A palette of 96 colours: the same picture in a quarter of the bytes (Debian's python3-pil).
/usr/bin/python3 - "$site"/icon-*.png <<'PY'
import sys
from PIL import Image
for f in sys.argv[1:]:
    Image.open(f).convert("RGB").quantize(colors=96, method=Image.Quantize.MEDIANCUT,
                                          dither=Image.Dither.NONE).save(f, optimize=True)
PY
# The service worker: this build's files under a cache named by their digest.
files=(index.html driftwood.js driftwood.wasm driftwood.data manifest.webmanifest icon-192.png icon-512.png)
version="$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)"
list="$(printf '"%s", ' "${files[@]}")"
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|[./, ${list%, }]|" web/sw.js |
  sed -e 's|\[\./, |["./", |' > "$site/sw.js"
for f in "${files[@]}" sw.js; do
  brotli -q 11 -f -k "$site/$f"
  gzip -9 -n -f -k "$site/$f"
done

# Budgets: what a phone downloads (brotli) and the program itself.
br_total=0
for f in "${files[@]}" sw.js; do
  raw=$(stat -c %s "$site/$f") br=$(stat -c %s "$site/$f.br") gz=$(stat -c %s "$site/$f.gz")
  br_total=$((br_total + br))
  printf 'web: %-22s %9d bytes, brotli %8d, gzip %8d\n' "$f" "$raw" "$br" "$gz"
done
wasm=$(stat -c %s "$site/driftwood.wasm")
printf 'web: site %s (cache %s): brotli total %d bytes (budget 901120), wasm %d bytes (budget 3145728)\n' \
  "$site" "$version" "$br_total" "$wasm"
fail=0
[ "$br_total" -le 901120 ] || { echo "web: over budget: brotli total $br_total > 880 KB" >&2; fail=1; }
[ "$wasm" -le 3145728 ] || { echo "web: over budget: wasm $wasm > 3 MB" >&2; fail=1; }
exit "$fail"
