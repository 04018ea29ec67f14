#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine: Debian packages, and
# SDL3, libchdr and the Dear ImGui sources from Debian source packages when the
# system has no usable copy. Built once per version into a cache outside the tree.
#
#   tools/deps.sh            install and build what is missing
#   prints, as its last line, the CMake arguments that point the build at them
set -euo pipefail

SDL_PKG=libsdl3 SDL_VER=3.2.10+ds-1 SDL_DIR=SDL3-3.2.10 SDL_SUITE=trixie
IMGUI_PKG=imgui IMGUI_VER=1.92.2b+ds-1 IMGUI_DIR=imgui-1.92.2b IMGUI_SUITE=sid
CHDR_PKG=libchdr CHDR_VER=0.3.0+dfsg-1 CHDR_DIR=rtissera-libchdr-bdbb008 CHDR_SUITE=sid

CACHE=${QOR_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qor-pc-deps}
mkdir -p "$CACHE"
log() { echo "deps: $*" >&2; }
# A step's own output goes to its log; only a failure shows its end.
LOGS=$CACHE/logs
mkdir -p "$LOGS"
quiet() { # name command...
  local f=$LOGS/$1.log; shift
  if ! "$@" >>"$f" 2>&1; then
    tail -n 40 "$f" >&2
    log "failed: $* (the whole log: $f)"
    exit 1
  fi
}
start=$(date +%s)

SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

PKGS="build-essential cmake ninja-build pkg-config python3 git
 googletest libgtest-dev libgmock-dev libbenchmark-dev
 libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev libxfixes-dev
 libxkbcommon-dev libasound2-dev libpulse-dev libwayland-dev wayland-protocols libdecor-0-dev
 libdrm-dev libgbm-dev libegl-dev libgl-dev libudev-dev libdbus-1-dev
 zlib1g-dev libzstd-dev xz-utils dpkg-dev libdw-dev
 mame-tools xorriso libcdio-utils ffmpeg sox pngcheck imagemagick xvfb xauth x11-utils desktop-file-utils xdotool
 clang libclang-rt-14-dev
 ${QOR_EXTRA_PKGS:-}"

missing=$(dpkg-query -W -f='${Package} ${Status}\n' $PKGS 2>/dev/null | awk '$4!="installed"{print $1}' || true)
for p in $PKGS; do dpkg-query -W "$p" >/dev/null 2>&1 || missing="$missing $p"; done
missing=$(echo $missing | tr ' ' '\n' | sort -u | tr '\n' ' ')
if [ -n "${missing// /}" ]; then
  log "installing Debian packages: $missing"
  export DEBIAN_FRONTEND=noninteractive
  : > "$LOGS/apt.log"
  quiet apt $SUDO apt-get update -qq
  quiet apt $SUDO apt-get install -y -qq $missing
fi

# A private deb-src list made from the machine's own apt sources, for later suites.
fetch_source() { # package version suite dir
  local pkg=$1 ver=$2 suite=$3 dir=$4
  [ -d "$CACHE/src/$dir" ] && return 0
  local work=$CACHE/apt
  mkdir -p "$work/lists/partial" "$CACHE/src"
  local src=/etc/apt/sources.list.d/debian.sources
  local uri key
  uri=$(awk '/^URIs:/{print $2; exit}' "$src")
  key=$(awk '/^Signed-By:/{print $2; exit}' "$src")
  [ -n "$uri" ] || { echo "deps: no URIs in $src" >&2; exit 1; }
  printf 'Types: deb-src\nURIs: %s\nSuites: trixie sid\nComponents: main\nSigned-By: %s\n' "$uri" "$key" > "$work/sources.sources"
  local opts=(-o Dir::Etc::sourcelist="$work/sources.sources" -o Dir::Etc::sourceparts=/dev/null
              -o Dir::State::Lists="$work/lists" -o Debug::NoDropPrivs=1 -o APT::Sandbox::User=root)
  if [ ! -e "$work/lists/.updated" ]; then
    quiet "source-$pkg" apt-get "${opts[@]}" update -qq && touch "$work/lists/.updated"
  fi
  local dl=$work/dl; mkdir -p "$dl"
  if ! (cd "$dl" && apt-get "${opts[@]}" source --download-only -qq "$pkg=$ver" >>"$LOGS/source-$pkg.log" 2>&1); then
    local newest
    newest=$(apt-cache "${opts[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -n1)
    log "WARNING: $pkg=$ver is no longer offered; taking $newest"
    (cd "$dl" && quiet "source-$pkg" apt-get "${opts[@]}" source --download-only -qq "$pkg=$newest")
  fi
  local orig
  orig=$(ls "$dl"/${pkg}_*.orig.tar.* | grep -v '\.asc$' | head -n1)
  tar -C "$CACHE/src" -xf "$orig"
  [ -d "$CACHE/src/$dir" ] || { dir=$(tar -tf "$orig" | head -n1 | cut -d/ -f1); log "unpacked to $dir"; ln -sfn "$dir" "$CACHE/src/$4"; }
}

jobs=$(nproc)
args=()

if pkg-config --exists sdl3 2>/dev/null; then
  log "using the system's SDL3 $(pkg-config --modversion sdl3)"
else
  prefix=$CACHE/sdl3-$SDL_VER
  if [ ! -e "$prefix/.done" ]; then
    t0=$(date +%s)
    fetch_source $SDL_PKG $SDL_VER $SDL_SUITE $SDL_DIR
    rm -rf "$CACHE/build-sdl3"
    : > "$LOGS/sdl3.log"
    quiet sdl3 cmake -S "$CACHE/src/$SDL_DIR" -B "$CACHE/build-sdl3" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
    quiet sdl3 cmake --build "$CACHE/build-sdl3" -j "$jobs"
    quiet sdl3 cmake --install "$CACHE/build-sdl3"
    rm -rf "$CACHE/build-sdl3"
    touch "$prefix/.done"
    log "SDL3 built in $(( $(date +%s) - t0 )) s"
  fi
  args+=("-DCMAKE_PREFIX_PATH=$prefix")
fi

chdr_prefix=
if [ -e /usr/include/libchdr/chd.h ] || pkg-config --exists libchdr 2>/dev/null; then
  log "using the system's libchdr"
else
  chdr_prefix=$CACHE/libchdr-$CHDR_VER
  if [ ! -e "$chdr_prefix/.done" ]; then
    t0=$(date +%s)
    fetch_source $CHDR_PKG $CHDR_VER $CHDR_SUITE $CHDR_DIR
    rm -rf "$CACHE/build-chdr"
    : > "$LOGS/libchdr.log"
    quiet libchdr cmake -S "$CACHE/src/$CHDR_DIR" -B "$CACHE/build-chdr" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DWITH_SYSTEM_ZLIB=ON -DWITH_SYSTEM_ZSTD=ON -DCMAKE_INSTALL_PREFIX="$chdr_prefix"
    quiet libchdr cmake --build "$CACHE/build-chdr" -j "$jobs"
    quiet libchdr cmake --install "$CACHE/build-chdr"
    rm -rf "$CACHE/build-chdr"
    touch "$chdr_prefix/.done"
    log "libchdr built in $(( $(date +%s) - t0 )) s"
  fi
  args+=("-DQOR_CHDR_ROOT=$chdr_prefix")
fi

if [ ! -e "$CACHE/src/$IMGUI_DIR/imgui.cpp" ]; then
  fetch_source $IMGUI_PKG $IMGUI_VER $IMGUI_SUITE $IMGUI_DIR
fi
args+=("-DQOR_IMGUI_DIR=$CACHE/src/$IMGUI_DIR")

log "dependencies ready in $(( $(date +%s) - start )) s"
# CMAKE_PREFIX_PATH may be given twice; join them.
echo "${args[@]}"
