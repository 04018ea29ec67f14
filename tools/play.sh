#!/usr/bin/env bash
# Installs what is missing, builds the game (only pc_game) into build/, the
# folder the tests build in, and starts it: tools/play.sh [pc_game options] [DISC]
# DISC is a .cue or .chd file; with no disc at all the launcher opens.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/build.sh" "$here/build" pc_game

args=("$@")
disc_given=0 mode_given=0 launcher_given=0
n=${#args[@]}
if [ "$n" -gt 0 ]; then
  last=${args[$((n - 1))]}
  prev=${args[$((n - 2))]:-}
  case "${last,,}" in
    *.cue | *.chd)
      if [ "${prev:0:2}" != "--" ] || [ "$n" -eq 1 ] || [[ "$prev" =~ ^--(play|headless|launcher|no-launcher|window|fullscreen|no-audio|no-card[12]|card[12]-scratch)$ ]]; then
        case "${last,,}" in *.cue) opt=--cue ;; *) opt=--chd ;; esac
        args=("${args[@]:0:$((n - 1))}" "$opt" "$last")
      fi
      ;;
  esac
fi
for a in "${args[@]}"; do
  case "$a" in
    --cue | --chd) disc_given=1 ;;
    --play | --headless) mode_given=1 ;;
    --launcher | --no-launcher) mode_given=1 launcher_given=1 ;;
  esac
done
if [ "$disc_given" = 0 ] && [ "$launcher_given" = 0 ]; then
  args=(--launcher "${args[@]}")
elif [ "$mode_given" = 0 ]; then
  args=(--play "${args[@]}")
fi
exec "$here/build/pc_game" "${args[@]}"
