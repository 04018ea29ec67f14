#!/usr/bin/env bash
# Configures and builds into DIR (default build/), every target or only the
# given ones: tools/build.sh [--sanitize] [DIR [TARGET...]]
# QOR_BUILD_TYPE picks the build type (default RelWithDebInfo); QOR_WERROR=1
# makes a compiler warning in the project's own code an error (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
san=OFF
if [ "${1:-}" = "--sanitize" ]; then san=ON; shift; fi
dir=${1:-build}
[ $# -gt 0 ] && shift
werror=OFF
[ "${QOR_WERROR:-0}" = 1 ] && werror=ON
t0=$(date +%s)
deps_args=$(tools/deps.sh)
echo "build: dependencies checked in $(( $(date +%s) - t0 )) s" >&2
# shellcheck disable=SC2086
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${QOR_BUILD_TYPE:-RelWithDebInfo} -DQOR_SANITIZE=$san \
  -DQOR_WERROR=$werror $deps_args >&2
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$(nproc)" --target "$@" >&2
else
  cmake --build "$dir" -j "$(nproc)" >&2
fi
