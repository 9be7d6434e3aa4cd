#!/usr/bin/env bash
# Builds and runs every suite: native, native with sanitizers, win64 under Wine, a short run of each fuzz
# target, and last the demo (scripts/demo.sh) on the win64 build made here. Installs what is missing first.
# Names every skipped test; under CI=true a skip that tests/allowed_skips.txt does not list fails the run.
# Exits non-zero when any suite fails. Each suite's time is shown, and summed up at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

scripts/deps.sh || { echo "deps: installation failed"; exit 1; }
deps_took=$((SECONDS - started))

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

# What each part took, for the closing lines ("native build 95 s").
times=("deps $deps_took s")
timed() {
  local label=$1 t0=$SECONDS rc
  shift
  "$@"
  rc=$?
  times+=("$label $((SECONDS - t0)) s")
  return $rc
}

# Configure, build and run one preset's ctest suite; keeps ctest's summary line visible and names every
# test that was skipped. Extra configure arguments come from the array `configure_args`, extra ctest
# arguments from `ctest_args`.
suite() {
  local preset=$1
  echo "== $preset"
  timed "$preset build" eval 'step "$preset-configure" cmake --preset "$preset" "${configure_args[@]}" &&
    step "$preset-build" cmake --build --preset "$preset"' || { failed+=("$preset"); return; }
  timed "$preset tests" ctest --preset "$preset" -j "${jobs:-$(nproc)}" --timeout 300 --output-on-failure \
    "${ctest_args[@]}" >"$log_dir/$preset-test.log" 2>&1
  local rc=$?
  grep -E "tests passed|tests failed|\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess|\(Not Run\)" "$log_dir/$preset-test.log"
  skipped_tests "$preset" "$log_dir/$preset-test.log" "$root/build/$preset/Testing/Temporary/LastTest.log"
  if [ $rc -ne 0 ]; then
    failed_outputs "$root/build/$preset/Testing/Temporary/LastTest.log"
    failed+=("$preset")
  fi
}

# Every skipped test of a preset's run, as "PRESET NAME: REASON" lines in `skips`, and printed: ctest's
# entries that did not run (a scenario's exit code 77, a native GoogleTest skip), and the GoogleTest skips
# inside an entry that passed (a Windows test program is one entry; its main names each skip on a line
# "skipped: Suite.Test: reason", as a scenario names its own reason on a line "skipped: reason").
skips=()
skipped_tests() {
  local preset=$1 summary=$2 log=$3 line
  [ -f "$log" ] || return 0
  while IFS= read -r line; do
    skips+=("$preset $line")
    echo "skipped: $line"
  done < <(awk '
    FNR == NR {  # ctest summary: the entries that did not run
      if ($0 ~ /^The following tests did not run:/) { list = 1; next }
      if (list && $0 ~ /^[ \t]+[0-9]+ - /) { name = $0; sub(/^[ \t]+[0-9]+ - /, "", name); sub(/ \([^()]*\)$/, "", name); notRun[name] = 1; next }
      list = 0
      next
    }
    { sub(/\r$/, "") }
    /^[0-9]+\/[0-9]+ Testing: / { entry = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", entry); next }
    /^skipped: / {
      text = substr($0, 10)
      if (entry in notRun) { reason[entry] = text; next }
      # A GoogleTest skip inside a passing entry: "Suite.Test: reason".
      if (match(text, /^[A-Za-z0-9_\/]+\.[A-Za-z0-9_\/]+: /)) {
        test = substr(text, 1, RLENGTH - 2)
        if (!(test in seen)) { seen[test] = 1; print test ": " substr(text, RLENGTH + 1) " (in " entry ")" }
      }
    }
    END {
      for (name in notRun) {
        r = reason[name]
        if (r ~ "^" name ": ") r = substr(r, length(name) + 3)  # a native GoogleTest skip names itself
        print name ": " (r == "" ? "(no reason given)" : r)
      }
    }' "$summary" "$log" | LC_ALL=C sort)
}

# Under CI=true every skip must be listed in tests/allowed_skips.txt ("PRESET NAME  reason"): a skip hides
# a test, and only one that this kind of machine cannot run is allowed.
check_skips() {
  local skip preset name unexplained=()
  for skip in "${skips[@]}"; do
    preset=${skip%% *}
    name=${skip#* }
    name=${name%%: *}
    awk -v preset="$preset" -v name="$name" '$1 == preset && $2 == name { found = 1 } END { exit !found }' \
      tests/allowed_skips.txt || unexplained+=("$preset $name")
  done
  [ ${#unexplained[@]} -eq 0 ] && return 0
  echo "== skipped, and not in tests/allowed_skips.txt:"
  printf '  %s\n' "${unexplained[@]}"
  [ "${CI:-}" = true ] && failed+=("skipped tests")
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
ctest_args=()
suite native
# The 4 GiB zip streams (the tests named *Large, minutes of deflating each) run in the native suite above;
# under the sanitizers they would stream the same bytes through the same code (zlib is not instrumented).
ctest_args=(-E 'Large$')
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 suite sanitize
ctest_args=()

# Windows: every test program and scenario runs alone through tests/wine/wine-run.sh (its own copy of a
# prefix booted once for the build tree, its own wineserver and display); booting first keeps that out of
# the first tests' time. WIN64_JOBS sets ctest's parallel jobs (default: one per core).
host_vornpack=$root/build/native/tools/vornpack/vornpack
# The packages of Setup.exe are packed by the native vornpack that the native suite has just built.
[ -x "$host_vornpack" ] && configure_args=(-DVORN_HOST_VORNPACK="$host_vornpack")
timed "wine boot" step wine-boot tests/wine/wine-run.sh --template "$root/build/win64/wine-template" --boot ||
  failed+=(wine-boot)
jobs=${WIN64_JOBS:-$(nproc)}
suite win64
tests/wine/wine-run.sh --template "$root/build/win64/wine-template" --sweep  # runs that ctest killed

configure_args=()
echo "== fuzz"
fuzz_started=$SECONDS
# Each target fuzzes on one core for FUZZ_SECONDS; as many run side by side as there are cores.
fuzz_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus=$root/build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=$root/tests/fixtures/fuzz/${name%_fuzzer}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  "$target" -max_total_time="${FUZZ_SECONDS:-15}" -rss_limit_mb=2048 -timeout=10 "$corpus" >"$log_dir/$name.log" 2>&1
  echo $? >"$log_dir/$name.rc"
}
if step fuzz-configure cmake --preset fuzz && step fuzz-build cmake --build --preset fuzz; then
  fuzzers=()
  for target in "$root"/build/fuzz/fuzz/*_fuzzer; do
    [ -x "$target" ] && fuzzers+=("$target")
  done
  for target in "${fuzzers[@]}"; do
    while [ "$(jobs -pr | wc -l)" -ge "$(nproc)" ]; do sleep 1; done
    rm -f "$log_dir/$(basename "$target").rc"
    fuzz_one "$target" &
  done
  wait
  for target in "${fuzzers[@]}"; do
    name=$(basename "$target")
    if [ "$(cat "$log_dir/$name.rc" 2>/dev/null)" = 0 ]; then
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
times+=("fuzz (build and runs) $((SECONDS - fuzz_started)) s")

# The README's first command, on the win64 build made above (it builds nothing that is not there).
echo "== demo"
if timed demo step demo env VORN_DEMO_BUILD=build/win64 scripts/demo.sh; then
  echo "demo: $(grep -c '^== ' "$log_dir/demo.log") parts shown, the wizard's pages in build/win64/out/screens/demo/"
else
  failed+=(demo)
fi

check_skips
echo "== times: ${times[*]/%/,} total $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
