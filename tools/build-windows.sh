#!/usr/bin/env bash
# The program for 64-bit Windows, cross-built on Debian 12 with mingw-w64:
# installs mingw-w64 and Wine when missing, builds SDL3, zstd, libchdr and
# GoogleTest for Windows from Debian's sources into a cache of their own, then
# pc_game.exe and the tests into DIR (default build-win64/).
#
#   tools/build-windows.sh [DIR [TARGET...]]
#   tools/build-windows.sh --test [DIR]     also runs the tests that need no display under wine64
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=0
if [ "${1:-}" = "--test" ]; then run_tests=1; shift; fi
dir=${1:-build-win64}
[ $# -gt 0 ] && shift
log() { echo "build-windows: $*" >&2; }
t0=$(date +%s)

SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
PKGS="mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 googletest"
missing=
for p in $PKGS; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  log "installing Debian packages:$missing"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >&2 </dev/null
  $SUDO apt-get install -y -qq $missing >&2 </dev/null
fi

# The Linux dependencies fetch the SDL3, libchdr and Dear ImGui sources.
deps_args=$(tools/deps.sh </dev/null)
CACHE=${QOR_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qor-pc-deps}
SDL_DIR=$(sed -n 's/^SDL_PKG=.* SDL_DIR=\([^ ]*\).*/\1/p' tools/deps.sh)
CHDR_DIR=$(sed -n 's/^CHDR_PKG=.* CHDR_DIR=\([^ ]*\).*/\1/p' tools/deps.sh)
imgui_dir=$(echo "$deps_args" | tr ' ' '\n' | sed -n 's/^-DQOR_IMGUI_DIR=//p')
# zstd as the Linux build has it: Debian 12's libzstd.
ZSTD_PKG=libzstd ZSTD_VER=1.5.4+dfsg2-5 ZSTD_DIR=zstd-1.5.4
WIN=$CACHE/win64
export QOR_WIN_PREFIX=$WIN/prefix
mkdir -p "$WIN/src" "$QOR_WIN_PREFIX"
toolchain=$PWD/cmake/mingw-w64.cmake
jobs=$(nproc)

if [ ! -d "$WIN/src/$ZSTD_DIR" ]; then
  work=$WIN/apt
  mkdir -p "$work/lists/partial" "$work/dl"
  src=/etc/apt/sources.list.d/debian.sources
  uri=$(awk '/^URIs:/{print $2; exit}' "$src")
  key=$(awk '/^Signed-By:/{print $2; exit}' "$src")
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' "$uri" "$key" > "$work/sources.sources"
  opts=(-o Dir::Etc::sourcelist="$work/sources.sources" -o Dir::Etc::sourceparts=/dev/null
        -o Dir::State::Lists="$work/lists" -o Debug::NoDropPrivs=1 -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq >&2 </dev/null
  if ! (cd "$work/dl" && apt-get "${opts[@]}" source --download-only -qq "$ZSTD_PKG=$ZSTD_VER" >&2 </dev/null); then
    newest=$(apt-cache "${opts[@]}" showsrc "$ZSTD_PKG" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -n1)
    log "WARNING: $ZSTD_PKG=$ZSTD_VER is no longer offered; taking $newest"
    (cd "$work/dl" && apt-get "${opts[@]}" source --download-only -qq "$ZSTD_PKG=$newest" >&2 </dev/null)
  fi
  orig=$(ls "$work/dl"/${ZSTD_PKG}_*.orig.tar.* | grep -v '\.asc$' | head -n1)
  tar -C "$WIN/src" -xf "$orig"
  [ -d "$WIN/src/$ZSTD_DIR" ] || ln -sfn "$(tar -tf "$orig" | head -n1 | cut -d/ -f1)" "$WIN/src/$ZSTD_DIR"
fi

# build_dep NAME SOURCE [CMAKE ARGS...]: one static library into the prefix, once.
build_dep() {
  local name=$1 source=$2; shift 2
  [ -e "$QOR_WIN_PREFIX/.$name.done" ] && return 0
  local t=$(date +%s) b=$WIN/build-$name
  rm -rf "$b"
  local f=$WIN/build-$name.log
  # The dependency's own output goes to its log; a failure shows its end.
  if ! { cmake -S "$source" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DCMAKE_INSTALL_PREFIX="$QOR_WIN_PREFIX" -DCMAKE_PREFIX_PATH="$QOR_WIN_PREFIX" "$@" &&
         cmake --build "$b" -j "$jobs" && cmake --install "$b"; } >"$f" 2>&1; then
    tail -n 40 "$f" >&2
    log "$name failed to build (the whole log: $f)"
    exit 1
  fi
  rm -rf "$b"
  touch "$QOR_WIN_PREFIX/.$name.done"
  log "$name built in $(( $(date +%s) - t )) s"
}

build_dep zstd "$WIN/src/$ZSTD_DIR/build/cmake" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
  -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_MULTITHREAD_SUPPORT=OFF
# Debian's source carries no prebuilt shaders: the OpenGL and software renderers.
build_dep sdl3 "$CACHE/src/$SDL_DIR" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
  -DSDL_INSTALL_TESTS=OFF -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF -DSDL_RENDER_GPU=OFF \
  -DSDL_RENDER_VULKAN=OFF -DSDL_GPU=OFF
build_dep chdr "$CACHE/src/$CHDR_DIR" -DBUILD_SHARED_LIBS=OFF -DINSTALL_STATIC_LIBS=ON \
  -DWITH_SYSTEM_ZLIB=ON -DWITH_SYSTEM_ZSTD=ON
if [ ! -e "$QOR_WIN_PREFIX/include/libchdr/chd.h" ]; then
  mkdir -p "$QOR_WIN_PREFIX/include"
  cp -r "$CACHE/src/$CHDR_DIR/include/libchdr" "$QOR_WIN_PREFIX/include/"
fi
build_dep gtest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
log "dependencies ready after $(( $(date +%s) - t0 )) s"

werror=OFF
[ "${QOR_WERROR:-0}" = 1 ] && werror=ON
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${QOR_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$QOR_WIN_PREFIX" -DQOR_CHDR_ROOT="$QOR_WIN_PREFIX" \
  -DQOR_IMGUI_DIR="$imgui_dir" -DQOR_WERROR=$werror -DQOR_BUILD_BENCH=OFF >&2
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "$@" >&2
else
  cmake --build "$dir" -j "$jobs" >&2
fi
log "built after $(( $(date +%s) - t0 )) s"
[ "$run_tests" = 1 ] || exit 0
exec tools/test-windows.sh "$dir"
