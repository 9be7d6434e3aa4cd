#!/usr/bin/env bash
# Builds and runs every suite: native, native with sanitizers, win64 under Wine, and a short run of each
# fuzz target. Installs what is missing first. Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/deps.sh || { echo "deps: installation failed"; exit 1; }

failed=()
log_dir=$root/build/logs
mkdir -p "$log_dir"

# Runs a step quietly into a log; on failure prints the log's end.
step() {
  local name=$1
  shift
  if ! "$@" >"$log_dir/$name.log" 2>&1; then
    echo "== $name: FAILED"
    tail -n 60 "$log_dir/$name.log"
    return 1
  fi
}

# Configure, build and run one preset's ctest suite; keeps ctest's summary line visible.
# Extra configure arguments come from the array `configure_args`.
suite() {
  local preset=$1
  echo "== $preset"
  step "$preset-configure" cmake --preset "$preset" "${configure_args[@]}" || { failed+=("$preset"); return; }
  step "$preset-build" cmake --build --preset "$preset" || { failed+=("$preset"); return; }
  ctest --preset "$preset" -j "${jobs:-$(nproc)}" --timeout 300 --output-on-failure >"$log_dir/$preset-test.log" 2>&1
  local rc=$?
  grep -E "tests passed|tests failed|\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess" "$log_dir/$preset-test.log"
  if [ $rc -ne 0 ]; then
    failed_outputs "$root/build/$preset/Testing/Temporary/LastTest.log"
    failed+=("$preset")
  fi
}

# The end of the output of every test that did not pass, read from ctest's own log, so that the reason of
# a failure shows even where only this script's output is kept.
failed_outputs() {
  [ -f "$1" ] || return 0
  awk -v keep=80 '
    collecting && /^<end of output>$/ { collecting = 0; next }
    collecting { lines[n++] = $0; next }
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); passed = 0; next }
    /^Output:$/ { n = 0; collecting = 1; getline; next }
    /^Test Passed\.$/ { passed = 1; next }
    /^"[^"]*" end time:/ {
      if (passed || shown++ >= 10) next
      print "--- output of " name (n > keep ? " (its last " keep " lines)" : "")
      for (i = (n > keep ? n - keep : 0); i < n; i++) print lines[i]
    }' "$1"
}

configure_args=()
suite native
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 suite sanitize

# Windows: every test program and scenario runs alone through tests/wine/wine-run.sh (its own copy of a
# prefix booted once for the build tree, its own wineserver and display); booting first keeps that out of
# the first tests' time. WIN64_JOBS sets ctest's parallel jobs (default: one per core).
host_vornpack=$root/build/native/tools/vornpack/vornpack
# The packages of Setup.exe are packed by the native vornpack that the native suite has just built.
[ -x "$host_vornpack" ] && configure_args=(-DVORN_HOST_VORNPACK="$host_vornpack")
step wine-boot tests/wine/wine-run.sh --template "$root/build/win64/wine-template" --boot || failed+=(wine-boot)
jobs=${WIN64_JOBS:-$(nproc)}
suite win64
tests/wine/wine-run.sh --template "$root/build/win64/wine-template" --sweep  # runs that ctest killed

configure_args=()
echo "== fuzz"
if step fuzz-configure cmake --preset fuzz && step fuzz-build cmake --build --preset fuzz; then
  for target in "$root"/build/fuzz/fuzz/*_fuzzer; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$root/build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=$root/tests/fixtures/fuzz/${name%_fuzzer}
    [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    if "$target" -max_total_time="${FUZZ_SECONDS:-15}" -rss_limit_mb=2048 -timeout=10 "$corpus" \
      >"$log_dir/$name.log" 2>&1; then
      echo "$name: $(grep -E '^#[0-9]+.*(DONE|pulse)' "$log_dir/$name.log" | tail -n 1)"
    else
      echo "$name: FAILED"
      tail -n 40 "$log_dir/$name.log"
      failed+=("$name")
    fi
  done
else
  failed+=(fuzz)
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
