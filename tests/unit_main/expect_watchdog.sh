#!/usr/bin/env bash
# The watchdog's positive control: PROGRAM (watchdog_control) under a limit of 3 s per test must end with
# exit code 3, naming the hung test and (on Windows, where the threads are listed) a frame of PROGRAM.
# Usage: expect_watchdog.sh PROGRAM   (a .exe runs through wine: ctest calls this inside wine-run.sh)
set -uo pipefail
program=${1:?usage: expect_watchdog.sh PROGRAM}
run=("$program")
[[ $program == *.exe ]] && run=(wine "$program")
start=$(date +%s)
output=$(VORN_TEST_LIMIT=3 timeout 120 "${run[@]}" 2>&1)
code=$?
took=$(($(date +%s) - start))
fail() {
  echo "FAIL: $1 (exit code $code after $took s); the program said:"
  echo "$output"
  exit 1
}
[ $code = 3 ] || fail "not the watchdog's exit code 3"
grep -qF "watchdog: WatchdogControl.HangsOnPurpose has run for" <<<"$output" || fail "the hung test is not named"
grep -qF "it ran longer than its limit (limit 3 s per test)" <<<"$output" || fail "no reason given"
! grep -qF "NeverStarts" <<<"$output" || fail "a test after the hung one started"
if [[ $program == *.exe ]]; then
  grep -qE "^  .*watchdog_control\.exe\+0x[0-9A-Fa-f]+ \(0x[0-9A-Fa-f]+\)" <<<"$output" ||
    fail "no frame of the program in the threads' list"
fi
[ $took -lt 30 ] || fail "the watchdog took too long"
echo "ok: the hung test was named and its program ended with exit code 3 after $took s"
