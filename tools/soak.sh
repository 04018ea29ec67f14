#!/usr/bin/env bash
# Plays the demo disc headless with seeded random presses of every button and
# reports, per run, the pass it stopped at and why, its time and its digests:
#   tools/soak.sh [--twice] SEED FRAMES [SEED FRAMES ...]
# Builds pc_game and the demo disc writer into build/ first; tools/soak.py
# tells the rest (--twice runs each seed twice and compares the digests).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/build.sh" "$here/build" pc_game demo_disc >/dev/null 2>"$here/build/soak-build.log" ||
  { cat "$here/build/soak-build.log" >&2; exit 1; }
exec python3 "$here/tools/soak.py" --build "$here/build" "$@"
