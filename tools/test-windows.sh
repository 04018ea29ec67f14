#!/usr/bin/env bash
# Runs the Windows test binaries of a cross build (tools/build-windows.sh)
# under wine64, a few at a time with a time limit each, in a throw-away Wine
# prefix with no display; then the same scripted headless run of the demo
# disc by the Linux build's pc_game and by pc_game.exe, whose RAM hashes
# must be the same: tools/test-windows.sh [DIR [LINUX_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-win64}
linux=${2:-build}
wine=${QOR_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
dir=$(cd "$dir" && pwd)
linux=$(cd "$linux" && pwd)
list=$dir/wine-tests.txt
[ -s "$list" ] || { echo "test-windows: no $list (build with tools/build-windows.sh first)" >&2; exit 1; }
export WINEPREFIX=${QOR_WINEPREFIX:-$(mktemp -d /tmp/qor-wine-XXXXXX)}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
t0=$(date +%s)
# The prefix is made once, before the first test's clock starts.
timeout 300 "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
echo "test-windows: Wine prefix ready after $(( $(date +%s) - t0 )) s" >&2
# Left out under Wine, and why:
# - tests that compare with ffmpeg, a Linux program, whose output they decode
#   at run time;
# - tests that read the harness's files back with Python (and pngcheck),
#   Linux programs run at run time;
# - the launcher's browser start folder, which comes back in Windows's own
#   separators (one trailing) there: an open difference.
declare -A skip=(
  [spu_test]="Adpcm.BlockLayoutMatchesFfmpegVag:Adpcm.PredictionMatchesFfmpegXa:XaDecode.MatchesFfmpegBothRatesMonoAndStereo"
  [launcher_test]="LauncherBrowser.BrowsingStartsBesideTheDiscOrTheSettings"
  [harness_test]="FrameDump.PicturesAsZlibAndPngcheckReadThem:GpuCapture.FileLayoutAsPythonReadsIt:RamHash.FilesHoldEveryCheckpointWithPythonsHashes"
)
# Binaries marked "fixtures" run the Linux tools through the disc fixtures:
# the Linux build's binary of the same name records them first.
fixtures=$(mktemp -d /tmp/qor-winfix-XXXXXX)
# run_one EXE LIMIT [MARK]: one binary; its verdict in $dir/NAME.verdict.
run_one() {
  local exe=$1 limit=$2 mark=${3:-} name t fix= rel
  name=$(basename "$exe" .exe)
  t=$(date +%s)
  local filter=()
  [ -n "${skip[$name]:-}" ] && filter=("--gtest_filter=-${skip[$name]}")
  if [ "$mark" = fixtures ]; then
    rel=${exe#"$dir"/}
    fix=$fixtures/$name
    # Only the tests the Windows binary holds: the Linux one may have more
    # (those that start Linux programs).
    local listed
    listed=$( (cd "$(dirname "$exe")" && timeout 120 "$wine" "$exe" --gtest_list_tests </dev/null 2>/dev/null) | tr -d '\r' |
              awk '/^[^ ]/ {suite = $1} /^  [^ ]/ {printf "%s%s%s", sep, suite, $1; sep = ":"}')
    [ -n "${skip[$name]:-}" ] && listed="$listed-${skip[$name]}"
    if ! QOR_FIXTURES=$fix timeout "$limit" "$linux/${rel%.exe}" --gtest_brief=1 "--gtest_filter=$listed" </dev/null \
        > "$dir/$name.record.log" 2>&1; then
      echo "test-windows: $name: the Linux build's binary failed while recording (log $dir/$name.record.log)" >&2
      echo failed > "$dir/$name.verdict"
      return
    fi
    fix="Z:${fix//\//\\}"
  fi
  if (cd "$(dirname "$exe")" && QOR_FIXTURES=$fix timeout "$limit" "$wine" "$exe" --gtest_brief=1 "${filter[@]}" \
        </dev/null > "$dir/$name.wine.log" 2>&1); then
    echo "test-windows: $name passed in $(( $(date +%s) - t )) s" >&2
    echo passed > "$dir/$name.verdict"
  else
    echo "test-windows: $name FAILED (log $dir/$name.wine.log)" >&2
    tail -n 40 "$dir/$name.wine.log" >&2
    echo failed > "$dir/$name.verdict"
  fi
}
# A few binaries at a time: most of a Wine run is waiting on one core.
jobs=${QOR_WINE_JOBS:-4}
names=()
while read -r exe limit mark; do
  names+=("$(basename "$exe" .exe)")
  rm -f "$dir/${names[-1]}.verdict"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$exe" "$limit" "${mark:-}" &
done < "$list"
wait
failed=()
for name in "${names[@]}"; do
  [ "$(cat "$dir/$name.verdict" 2>/dev/null)" = passed ] || failed+=("$name")
done
# The double-byte cases again under a Japanese locale, whose code page (932)
# uses 0x5C as the second byte of many characters; skipped there is failed.
t=$(date +%s)
loc=$(mktemp -d /tmp/qor-winloc-XXXXXX)
if command -v localedef >/dev/null && localedef -i ja_JP -f UTF-8 "$loc/ja_JP.UTF-8" >"$loc/localedef.log" 2>&1; then
  for name in harness_test cardhost_test; do
    exe=$(awk -v n="/$name.exe" 'index($1, n) == length($1) - length(n) + 1 {print $1}' "$list")
    log=$dir/$name.dbcs.log
    if [ -n "$exe" ] && (cd "$(dirname "$exe")" && LOCPATH=$loc LC_ALL=ja_JP.UTF-8 timeout 120 "$wine" "$exe" \
          --gtest_filter='*DoubleByte*' </dev/null >"$log" 2>&1) && grep -q 'PASSED  \] [1-9]' "$log" && ! grep -q 'SKIPPED' "$log"; then
      echo "test-windows: $name's double-byte cases passed under code page 932 ($(( $(date +%s) - t )) s)" >&2
    else
      echo "test-windows: $name's double-byte cases FAILED under code page 932 (log $log)" >&2
      tail -n 20 "$log" >&2 || true
      failed+=("$name(932)")
    fi
  done
else
  echo "test-windows: WARNING: no Japanese locale could be made (localedef); the double-byte cases did not run" >&2
fi
rm -rf "$loc"
# A double-click: pc_game.exe alone in a folder of its own, its data root,
# is the scripted mode and finds no disc there (its console ends lines in CRLF).
t=$(date +%s)
click=$(mktemp -d /tmp/qor-winclick-XXXXXX)
cp "$dir/pc_game.exe" "$click/"
code=0
(cd "$click" && timeout 120 "$wine" pc_game.exe </dev/null >"$click/out.log" 2>"$click/err.log") || code=$?
want="pc_game: setup error: the disc image: no disc under the data root's disks/us; give --data-root, --cue or --chd"
if [ "$code" = 2 ] && [ "$(tail -n 1 "$click/err.log" | tr -d '\r')" = "$want" ]; then
  echo "test-windows: pc_game.exe without arguments ends for want of a disc ($(( $(date +%s) - t )) s)" >&2
else
  echo "test-windows: pc_game.exe without arguments ended with $code:" >&2
  tail -n 5 "$click/err.log" >&2
  failed+=(no_arguments)
fi
rm -rf "$click"
# A player's start, pc_game.exe --play, on a virtual display through Wine's
# X11 driver: the launcher's window comes up (its settings made in the fresh
# prefix).
t=$(date +%s)
play=$(mktemp -d /tmp/qor-winplay-XXXXXX)
cp "$dir/pc_game.exe" "$play/"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$play/display" 2>"$play/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do grep -q '[0-9]' "$play/display" 2>/dev/null && break; sleep 0.1; done
screen=:$(tr -dc '0-9' <"$play/display")
# Wine's desktop process keeps the display it was started with: none so far.
"${wine%/*}/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
(cd "$play" && DISPLAY=$screen timeout 90 "$wine" pc_game.exe --play </dev/null >"$play/out.log" 2>"$play/err.log") &
game=$!
shown=0
for _ in $(seq 600); do
  DISPLAY=$screen xdotool search --name '^Orvanta$' >/dev/null 2>&1 && { shown=1; break; }
  sleep 0.1
done
"${wine%/*}/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
wait "$game" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
if [ "$shown" = 1 ]; then
  echo "test-windows: pc_game.exe --play opened the launcher's window ($(( $(date +%s) - t )) s)" >&2
else
  echo "test-windows: pc_game.exe --play showed no launcher window in 60 s:" >&2
  tail -n 5 "$play/err.log" "$play/xvfb.log" >&2
  failed+=(play_launcher)
fi
rm -rf "$play"
# One written disc, two programs: a new game from the title, the way into the
# next area, a walk and a kick, with RAM hashes at every checkpoint.
t=$(date +%s)
work=$(mktemp -d /tmp/qor-winhash-XXXXXX)
mkdir -p "$work/root/build"
tools/demo_disc.sh "$work/disc" </dev/null >"$work/disc.log" 2>&1 || { cat "$work/disc.log" >&2; failed+=(demo_disc); }
printf 'pass:100 START\npass:160 CROSS\npass:260 CROSS\npass:420 UP,60\npass:520 SQUARE\n' > "$work/presses.txt"
run=(--data-root "$work/root" --cue "$work/disc/qor-demo.cue" --press-file "$work/presses.txt" --frames 700
     --checkpoints 40 --no-card1)
(cd "$work" && timeout 300 "$linux/pc_game" "${run[@]}" --ramhash build/linux.json </dev/null >"$work/linux.log" 2>&1) || true
(cd "$work" && timeout 300 "$wine" "$dir/pc_game.exe" "${run[@]}" --ramhash build/windows.json </dev/null \
   >"$work/windows.log" 2>&1) || true
if [ -s "$work/root/build/linux.json" ] && cmp -s "$work/root/build/linux.json" "$work/root/build/windows.json"; then
  echo "test-windows: the demo disc's RAM hashes are the same on Linux and Windows ($(grep -c . "$work/root/build/linux.json") lines, $(( $(date +%s) - t )) s)" >&2
else
  echo "test-windows: the demo disc's RAM hashes differ between Linux and Windows" >&2
  tail -n 5 "$work/linux.log" "$work/windows.log" >&2
  diff "$work/root/build/linux.json" "$work/root/build/windows.json" | head -n 20 >&2 || true
  echo "test-windows: the runs are kept in $work" >&2
  failed+=(demo_disc_hashes)
fi
[[ " ${failed[*]} " == *" demo_disc_hashes "* ]] || rm -rf "$work"
rm -rf "$fixtures"
"${wine%/*}/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
[ -z "${QOR_WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
echo "test-windows: $(wc -l < "$list") binaries and the demo disc in $(( $(date +%s) - t0 )) s" >&2
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-windows: failed: ${failed[*]}" >&2
  exit 1
fi
