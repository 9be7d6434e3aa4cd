#!/usr/bin/env bash
# End-to-end scenarios of a bad day: files in use, an uninstaller copy that dies. Each ends with nothing of
# the user's data lost and a rerun of the same command that succeeds.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_faults.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# hold FILE: another program keeps FILE open sharing nothing until `release` (HOLD_JOB).
hold() {
  HOLD_OUT=$prefix/.hold RELEASE=$prefix/.release
  : >"$HOLD_OUT"
  rm -f "$RELEASE"
  drv hold "$(win_path "$1")" --until "$(win_path "$RELEASE")" --timeout 200 >"$HOLD_OUT" 2>&1 &
  HOLD_JOB=$!
  local waited=0
  until grep -q held "$HOLD_OUT"; do
    kill -0 $HOLD_JOB 2>/dev/null || fail "cannot hold $1: $(cat "$HOLD_OUT")"
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 300 ] || fail "$1 is not held after 30 s"
  done
}

# own_process PATTERN: the first process of this prefix (not of another test beside it) whose command line
# matches PATTERN.
own_process() {
  local pid
  for pid in $(pgrep -f "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && echo "$pid" && return 0
  done
  return 1
}

release() {
  touch "$RELEASE"
  wait "$HOLD_JOB" || fail "the hold ended badly: $(cat "$HOLD_OUT")"
}

scenario_SilentInstallGivesUpOnAHeldFile() {
  install_silently /AUTO /SILENT
  local held="$kDefaultFolder/History.txt"
  printf 'changed by the user' >"$held"
  hold "$held"
  local started=$SECONDS text
  start_setup "$SETUP_EXE" /AUTO /SILENT /NOBACKUP
  text=$(answer_setup_box)
  wait_exit
  local took=$((SECONDS - started))
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'C:\Program Files\VORN\History.txt' "Cannot open file" "TSetupActionExtract"
  release
  settle
  [ "$(cat "$held")" = "changed by the user" ] || fail "the held file was changed"

  install_silently /AUTO /SILENT /NOBACKUP
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: a held file: no question, exit code 4 after ${took}s naming the file; the rerun succeeded"
}

scenario_UninstallerReportsADeadCopy() {
  install_silently /AUTO /SILENT
  start_setup "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  # The copy closes running programs first (a pause of two seconds): it is killed there.
  local pid="" waited=0
  until [ -n "$pid" ]; do
    pid=$(own_process 'Temp.Vorn[^ ]*.Uninstall\.exe') || true
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -lt 400 ] || fail "the uninstaller's copy never started"
  done
  kill -9 "$pid"
  wait_exit
  expect_code "$EXIT_CODE" 4
  settle

  # The program is still there: its own uninstaller runs again and succeeds.
  [ -f "$kDefaultFolder/Uninstall.exe" ] || fail "the killed copy took Uninstall.exe with it"
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  [ ! -e "$kDefaultFolder/VORN.exe" ] && [ ! -e "$kDefaultFolder/Uninstall.exe" ] ||
    fail "left in the program folder: $(ls "$kDefaultFolder")"
  check_no_uninstall_entry
  echo "ok: a killed copy made the uninstaller end with 4; the rerun uninstalled with 0"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
