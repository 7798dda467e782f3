#!/usr/bin/env bash
# Prepares what the web build needs: Debian's emscripten, and SDL2, Bullet, Recast/Detour and
# GoogleTest compiled for WebAssembly from Debian's own sources into a cache folder outside the
# repository. Idempotent: a finished library is kept under a key of its version, the compiler's
# version and this script's recipe, and is not built again.
#
# Prints the install prefix (the folder holding include/ and lib/) on its last line.
#   WEB_DEPS_DIR  cache folder (default: $XDG_CACHE_HOME/driftwood-web, or ~/.cache/driftwood-web)
set -euo pipefail

recipe=2  # bump when a build recipe below changes
cache="${WEB_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/driftwood-web}"
jobs="$(nproc)"
log() { echo "web-deps: $*" >&2; }

# --- Debian packages -------------------------------------------------------------------------
packages=(emscripten nodejs dpkg-dev xz-utils cmake ninja-build googletest ccache)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    log "these Debian packages are missing: ${missing[*]}"
    log "install them with: sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >&2
  apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# emcc's optimising link runs Debian's node modules (acorn and friends).
export NODE_PATH=/usr/share/nodejs
emver="$(emcc -dumpversion 2>/dev/null || true)"
[ -n "$emver" ] || { log "emcc does not run"; exit 1; }

sdl_version=2.26.5+dfsg-1
bullet_version=3.24+dfsg-2
recast_version=1.6.0+dfsg
recast_sha256=d2f4a25e6e21d72f0cea4dd45152c790ffb312d7675582126602242102bdfec7
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
key="emcc-${emver}-r${recipe}-sdl-${sdl_version}-bullet-${bullet_version}-recast-${recast_version}-gtest-${gtest_version}"
prefix="$cache/$key"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# GoogleTest with WebAssembly's own exceptions, as the game is built (-fwasm-exceptions), in
# wasm-eh/ of the prefix: added to a finished prefix once, without building the rest again.
gtest_wasm_eh() {
  [ -f "$prefix/wasm-eh/.done" ] && return 0
  local start=$SECONDS gbuild="$cache/build-$key-gtest-wasm-eh" gjobs="$jobs"
  [ "$gjobs" -le 4 ] || gjobs=4
  log "building GoogleTest (WebAssembly exceptions)"
  rm -rf "$gbuild"
  cmake -S /usr/src/googletest -B "$gbuild" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix/wasm-eh" -DCMAKE_CXX_FLAGS="-O2 -fwasm-exceptions" \
    -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$gbuild" -j "$gjobs" >/dev/null
  cmake --install "$gbuild" >/dev/null
  rm -rf "$gbuild"
  touch "$prefix/wasm-eh/.done"
  log "GoogleTest (WebAssembly exceptions) built in $((SECONDS - start)) s"
}

if [ -f "$prefix/.done" ]; then
  gtest_wasm_eh
  echo "$prefix"
  exit 0
fi

# --- Debian source packages ------------------------------------------------------------------
# Source entries for the configured mirror: the release's suites for SDL2 and Bullet, and
# unstable for Recast/Detour (the release's original tarball is no longer in the pool).
src_list=/etc/apt/sources.list.d/driftwood-web-src.sources
mirror_suites() {
  # First "URIs:" of a deb822 file, or the first "deb URI" of sources.list.
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)"
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri="$(awk '$1 == "deb" && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list)"
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}
if ! apt-get source --print-uris "recastnavigation/unstable" >/dev/null 2>&1 ||
   ! apt-get source --print-uris "libsdl2-2.0-0=${sdl_version}" >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    log "apt has no source entries; as root this script adds $src_list"
    exit 1
  fi
  log "adding source entries ($src_list)"
  cat >"$src_list" <<EOF
Types: deb-src
URIs: $(mirror_suites)
Suites: bookworm bookworm-updates unstable
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -q >&2
fi

src="$cache/src"
mkdir -p "$src"
cd "$src"
if [ ! -d "libsdl2-${sdl_version%-*}" ]; then
  log "fetching SDL2 ${sdl_version}"
  apt-get source -q "libsdl2-2.0-0=${sdl_version}" >&2
fi
if [ ! -d "bullet-${bullet_version%-*}" ]; then
  log "fetching Bullet ${bullet_version}"
  apt-get source -q "bullet=${bullet_version}" >&2
fi
recast_tar="recastnavigation_${recast_version}.orig.tar.gz"
if [ ! -d "recastnavigation-${recast_version}" ]; then
  log "fetching Recast/Detour ${recast_version}"
  # The unstable .dsc answers 404, but apt downloads the tarballs before it gives up.
  apt-get source -q --download-only "recastnavigation/unstable" >&2 || true
  echo "${recast_sha256}  ${recast_tar}" | sha256sum -c --quiet - >&2 ||
    { log "the Recast/Detour tarball is missing or its sha256 does not match"; exit 1; }
  mkdir -p "recastnavigation-${recast_version}"
  tar -xzf "$recast_tar" -C "recastnavigation-${recast_version}" --strip-components=1
fi

build="$cache/build-$key"
rm -rf "$build" "$prefix"
mkdir -p "$build" "$prefix/include" "$prefix/lib"
cflags="-O2"

# --- SDL2: its sources compiled directly with SDL's own emscripten configuration ------------
# (its CMake configure runs hundreds of serial checks: minutes, against seconds for this).
start=$SECONDS
sdl="$src/libsdl2-${sdl_version%-*}"
log "building SDL2"
sdl_dirs=(src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten
  src/cpuinfo src/dynapi src/events src/file src/filesystem/emscripten src/haptic
  src/haptic/dummy src/joystick src/joystick/emscripten src/joystick/virtual src/libm
  src/loadso/dlopen src/locale src/locale/emscripten src/misc src/misc/emscripten src/power
  src/power/emscripten src/render src/render/opengles2 src/render/software src/sensor
  src/sensor/dummy src/stdlib src/thread src/thread/generic src/timer src/timer/unix src/video
  src/video/emscripten src/video/yuv2rgb src/hidapi)
sdl_sources=()
for d in "${sdl_dirs[@]}"; do
  for f in "$sdl/$d"/*.c; do [ -e "$f" ] && sdl_sources+=("$f"); done
done
mkdir -p "$build/sdl"
printf '%s\n' "${sdl_sources[@]}" |
  xargs -P "$jobs" -I{} sh -c 'o="$1/$(echo "$2" | md5sum | cut -c1-12).o"; emcc '"$cflags"' -w -I"$3/include" -c "$2" -o "$o"' _ "$build/sdl" {} "$sdl"
emar rcs "$prefix/lib/libSDL2.a" "$build"/sdl/*.o
mkdir -p "$prefix/include/SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
log "SDL2 built in $((SECONDS - start)) s"

# --- Bullet and Recast/Detour with their own CMake ---------------------------------------------
start=$SECONDS
log "building Bullet"
cmake -S "$src/bullet-${bullet_version%-*}" -B "$build/bullet" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_C_FLAGS="$cflags" \
  -DINSTALL_LIBS=ON -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DINSTALL_CMAKE_FILES=OFF >/dev/null
cmake --build "$build/bullet" -j "$jobs" >/dev/null
cmake --install "$build/bullet" >/dev/null
log "Bullet built in $((SECONDS - start)) s"

start=$SECONDS
log "building Recast/Detour"
cmake -S "$src/recastnavigation-${recast_version}" -B "$build/recast" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS="$cflags" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF >/dev/null
cmake --build "$build/recast" -j "$jobs" >/dev/null
cmake --install "$build/recast" >/dev/null
log "Recast/Detour built in $((SECONDS - start)) s"

# --- GoogleTest (for the unit tests run under node), with exceptions as the game uses them ---
start=$SECONDS
log "building GoogleTest"
cmake -S /usr/src/googletest -B "$build/gtest" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS="-O2 -fexceptions" -Dgtest_disable_pthreads=ON >/dev/null
cmake --build "$build/gtest" -j "$jobs" >/dev/null
cmake --install "$build/gtest" >/dev/null
log "GoogleTest built in $((SECONDS - start)) s"

rm -rf "$build"
touch "$prefix/.done"
gtest_wasm_eh
echo "$prefix"
