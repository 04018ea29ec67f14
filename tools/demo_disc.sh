#!/usr/bin/env bash
# Builds the demo disc writer with the tests' build (build/) and writes the
# project's own stage disc into DIR: DIR/qor-demo.cue with its .bin, and
# DIR/qor-demo.chd. It is test data of this project, not the game:
#   tools/demo_disc.sh DIR      then   tools/play.sh DIR/qor-demo.cue
set -euo pipefail
if [ $# -ne 1 ] || [ "${1:0:1}" = - ]; then
  echo "usage: tools/demo_disc.sh DIR (writes DIR/qor-demo.cue, .bin and .chd)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/build.sh" "$here/build" demo_disc
exec "$here/build/tools/demo_disc" "$1"
