#!/usr/bin/env bash
# End-to-end scenarios of a bad day: files in use, an uninstaller copy that dies. Each ends with nothing of
# the user's data lost and a rerun of the same command that succeeds.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_faults.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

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
