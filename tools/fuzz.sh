#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 30), failing
# on any crash, leak or timeout: tools/fuzz.sh [SECONDS] [TARGET...]
# Seeds come from fuzz/corpus/<target>/ (read only); what the run adds goes to a
# temporary directory, and a finding is kept in build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-30}
[ $# -gt 0 ] && shift
dir=${QOR_FUZZ_BUILD:-build-fuzz}
t0=$(date +%s)
deps_args=$(tools/deps.sh)
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_FUZZ=ON \
  -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF $deps_args >&2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  read -r -a targets <<< "$(sed -n 's/^set(QOR_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/entries.cmake)"
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >&2
echo "fuzz: built in $(( $(date +%s) - t0 )) s" >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/qor-fuzz-corpus-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The targets run side by side, as many at a time as there are cores: each
# fuzzer is single-threaded, so the wall time is one target's, not the sum.
fuzz_one() {
  local t=$1
  mkdir -p "$work/$t" "$dir/artifacts/$t"
  local args=(-max_total_time="$secs" -timeout=10 -detect_leaks=1 -close_fd_mask=3 -print_final_stats=1
              -artifact_prefix="$dir/artifacts/$t/")
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  local rc=0
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/fuzz/fuzz_$t" "${args[@]}" "$work/$t" "fuzz/corpus/$t" > "$work/$t.log" 2>&1 || rc=$?
  echo "$rc" > "$work/$t.rc"
}
jobs_max=$(nproc)
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  echo "fuzz: $t for $secs s" >&2
  fuzz_one "$t" &
done
wait
failed=()
for t in "${targets[@]}"; do
  if [ "$(cat "$work/$t.rc" 2>/dev/null)" = 0 ]; then
    { echo "fuzz: $t:"; grep -E ' cov: ' "$work/$t.log" | tail -n 1; grep -E '^Done [0-9]+ runs' "$work/$t.log"; } >&2 || true
  else
    cat "$work/$t.log" >&2
    failed+=("$t")
  fi
done
echo "fuzz: finished in $(( $(date +%s) - t0 )) s" >&2
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (inputs in $dir/artifacts/)" >&2
  exit 1
fi
