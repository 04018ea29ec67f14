#!/bin/sh
# Runs a test on an X server of its own: xvfb_run.sh COMMAND [ARGS...]
# The server picks a free display itself (-displayfd), so test runs side by
# side never meet on one display, and -noreset keeps it up while a test closes
# its last connection and opens the next.
for tool in Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "xvfb_run.sh: $tool is missing (tools/deps.sh installs it)" >&2; exit 1; }
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/qor-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
i=0
while ! grep -q '[0-9]' "$dir/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null || [ "$i" -ge 300 ]; then
    echo "xvfb_run.sh: the X server did not start:" >&2
    cat "$dir/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
  fi
  sleep 0.1
  i=$((i + 1))
done
DISPLAY=:$(tr -dc '0-9' <"$dir/display") SDL_VIDEO_DRIVER=x11 "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $rc
