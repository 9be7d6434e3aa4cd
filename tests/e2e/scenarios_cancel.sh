#!/usr/bin/env bash
# End-to-end scenarios of a user who cancels: the wizard is closed while the work runs and the question is
# answered with OK. The work stops at the next step and the window closes once it has, the run ends with
# exit code 5, nothing of the user's is lost, and the same command run again succeeds.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_cancel.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# cancel_run PROGRAM ARGUMENTS...: starts the wizard (with /AUTO: progress and finish only), cancels while
# VORN is being closed, and checks that the window goes by itself with the exit code of a cancellation.
cancel_run() {
  freeze_vorn
  start_wizard "$@"
  wait_status "Closing running copies of VORN"
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask"
  thaw_vorn
  wait_exit
  settle
  expect_code "$EXIT_CODE" 5
}

scenario_CancelledUpdateChangesNothing() {
  install_silently /AUTO /SILENT
  mkdir -p "$kDefaultFolder/Plugins/Mine"
  printf 'my plug-in' >"$kDefaultFolder/Plugins/Mine/mine.dll"
  local before
  before=$(cd "$kDefaultFolder" && find . -type f -exec md5sum {} + | sort)
  cancel_run "$SETUP_EXE" /AUTO
  [ "$(cd "$kDefaultFolder" && find . -type f -exec md5sum {} + | sort)" = "$before" ] ||
    fail "the cancelled update changed the installation"
  check_uninstall_entry 'C:\Program Files\VORN'

  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  [ "$(cat "$kDefaultFolder/Plugins/Mine/mine.dll")" = "my plug-in" ] || fail "the user's plug-in was lost"
  echo "ok: an update cancelled in its first step: exit code 5, the old copy untouched; the rerun updated it"
}

scenario_CancelledUninstallationRemovesNothing() {
  install_silently /AUTO /SILENT
  cancel_run "$kDefaultFolder/Uninstall.exe" /AUTO
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'

  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  [ ! -e "$kDefaultFolder/VORN.exe" ] || fail "the rerun did not uninstall"
  check_no_uninstall_entry
  echo "ok: an uninstallation cancelled in its first step: exit code 5 through the copy, nothing removed; the rerun uninstalled"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
