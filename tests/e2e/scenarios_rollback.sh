#!/usr/bin/env bash
# End-to-end scenarios of an installation that fails, is cancelled or is killed: each checks that the machine
# is as it was before (every old file byte for byte, the uninstall entry, the shortcuts) and that VORN starts.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_rollback.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kRecord='!Backup/~Rollback'

# machine_state FOLDER: every file of the program folder with its checksum (the backup archives, which are
# the user's, left out), the uninstall entry and every shortcut of VORN with their checksums.
machine_state() {
  if [ -d "$1" ]; then
    (cd "$1" && find . -path './!Backup' -prune -o -print0 | sort -z | xargs -0 -r md5sum 2>&1 | sed 's/md5sum: //')
  else
    echo "no folder $1"
  fi
  reg_values "$kUninstallKey" || echo "no uninstall entry"
  reg_values "$kUninstallKey" /reg:32 || echo "no 32-bit uninstall entry"
  find "$prefix/drive_c/users" "$prefix/drive_c/ProgramData" -ipath '*vorn*' -iname '*.lnk' -print0 2>/dev/null |
    sort -z | xargs -0 -r md5sum
}

# expect_state BEFORE FOLDER: the machine is as BEFORE, and no record is left in FOLDER.
expect_state() {
  local after
  after=$(machine_state "$2")
  [ "$after" = "$1" ] || fail "the machine is not as it was before:"$'\n'"$(diff <(echo "$1") <(echo "$after"))"
  [ ! -e "$2/$kRecord" ] || fail "the rollback record is left: $(ls -R "$2/$kRecord")"
}

# vorn_starts FOLDER: the VORN of FOLDER opens its window.
vorn_starts() {
  drv run "$(command_line "$1/VORN.exe")" --wait-window TVORNMainForm --timeout 60 >/dev/null ||
    fail "the restored VORN.exe shows no window"
  drv close --class TVORNMainForm --any-process >/dev/null 2>&1 || true
}

# The user's own changes: an edited history, and a plug-in of the user's.
change_as_the_user() {
  printf 'changed by the user' >"$1/History.txt"
  mkdir -p "$1/Plugins/Mine"
  printf 'my plug-in' >"$1/Plugins/Mine/mine.dll"
}

scenario_RollbackUpdateFailingOnAHeldFile() {
  install_silently /AUTO /SILENT
  change_as_the_user "$kDefaultFolder"
  local before text
  before=$(machine_state "$kDefaultFolder")
  # Kept by the update and written by it: the preparation leaves it, the extraction fails on it.
  hold "$kDefaultFolder/Skins/Default/skin.ini"
  start_setup "$SETUP_EXE" /AUTO /SILENT /NOBACKUP
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'C:\Program Files\VORN\Skins\Default\skin.ini' "TSetupActionExtract" \
    'Setup undid its changes: C:\Program Files\VORN\ is as it was before this installation began.'
  release
  settle
  expect_state "$before" "$kDefaultFolder"
  vorn_starts "$kDefaultFolder"

  install_silently /AUTO /SILENT /NOBACKUP
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: an update failing on a held file: exit code 4 saying it was undone, every old file back; the rerun succeeded"
}

scenario_RollbackFreshInstallationFailingHalfWay() {
  # Where a file of the package goes stands a folder of the user's: the extraction fails on it half-way.
  local dest=$prefix/drive_c/Apps/VORN before text
  mkdir -p "$dest/Skins/Default/skin.ini"
  before=$(machine_state "$dest")
  start_setup "$SETUP_EXE" '/AUTO=C:\Apps\VORN' /SILENT
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'C:\Apps\VORN\Skins\Default\skin.ini' 'Setup undid its changes'
  settle
  expect_state "$before" "$dest"
  [ "$(cd "$dest" && find . | sort | tr '\n' ' ')" = ". ./Skins ./Skins/Default ./Skins/Default/skin.ini " ] ||
    fail "left in the folder: $(cd "$dest" && find .)"

  echo "ok: a fresh installation failing half-way left only what was there before, and no entry or shortcut"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
