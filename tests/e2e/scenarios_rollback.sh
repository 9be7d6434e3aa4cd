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

scenario_RollbackUpdateOnANearlyFullDisk() {
  # The drive has room for the product's new files, which the check before the work counts beside the old
  # ones that the record keeps, but not for the uninstaller as well: the extraction fails at its end.
  small_drive 16
  local dest=$SMALL_DRIVE/VORN before text
  install_silently '/AUTO=E:\VORN' /SILENT
  change_as_the_user "$dest"
  before=$(machine_state "$dest")
  fill_drive $(($(product_bytes) / 1024 + 64))
  start_setup "$SETUP_EXE" '/AUTO=E:\VORN' /SILENT /NOBACKUP
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_disk_full "$text"
  expect_text "$text" "TSetupActionExtract" 'Setup undid its changes: E:\VORN\ is as it was before this installation began.'
  settle
  expect_state "$before" "$dest"
  vorn_starts "$dest"

  rm "$FILLER"
  install_silently '/AUTO=E:\VORN' /SILENT /NOBACKUP
  check_files "$dest"
  echo "ok: an update on a nearly full disk failed while unpacking (exit code 4) and put every old file back; the rerun succeeded"
}

scenario_RollbackUpdateCancelledWhileUnpacking() {
  install_silently /AUTO /SILENT
  change_as_the_user "$kDefaultFolder"
  large_setup 3000
  local before marker=$prefix/.update-started question
  before=$(machine_state "$kDefaultFolder")
  # What the run makes in the program folder, seen as it happens: the undo takes it away again.
  watch_folder "$kDefaultFolder"
  touch "$marker"
  start_wizard "$LARGE_SETUP_EXE" /AUTO
  wait_page Install
  wait_unpacking "$kDefaultFolder" "$marker"
  drive close --class TWizardForm
  question=$(drive answer --caption "VORN Setup" --button OK --print-text --timeout 30) || fail "closing did not ask"
  echo "-- the cancel confirmed" >>"$WATCHED"
  expect_text "$question" "Are you sure you want to cancel VORN Setup?"
  # The window stays to say what came back: the user presses Finish.
  wait_page Finish
  # The cancel was confirmed inside the unpacking: the extraction had begun (it made Media\) and had not
  # reached its end, where it writes the new Uninstall.exe (the work stops after its current step: the
  # extraction ends all the same, and its files are undone).
  local confirmed
  confirmed=$(sed '/^-- the cancel confirmed$/q' "$WATCHED")
  grep -qx "created Media" <<<"$confirmed" || fail "the watch saw no extraction begin before the cancel: $(cat "$WATCHED")"
  ! grep -qx "created Uninstall.exe" <<<"$confirmed" ||
    fail "the extraction had ended before the cancel (it wrote Uninstall.exe): a larger product is needed;"$'\n'"made in the folder:"$'\n'"$(cat "$WATCHED")"
  local page
  page=$(wizard_tree)
  expect_text "$page" "The operation was cancelled by the user." \
    'Setup undid its changes: C:\Program Files\VORN\ is as it was before this installation began.'
  [[ $page == *"cancelled by the user."*"Setup undid its changes"* ]] || fail "the cancel is not named first: $page"
  shot rollback_cancelled
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 5
  expect_state "$before" "$kDefaultFolder"
  vorn_starts "$kDefaultFolder"
  echo "ok: an update cancelled while unpacking: exit code 5, the finish page said it was undone, every old file back"
}

# kill_while_unpacking: an installed copy that the user changed, then an update of the large product killed
# while it unpacks; BEFORE is the machine's state before the update.
kill_while_unpacking() {
  install_silently /AUTO /SILENT
  change_as_the_user "$kDefaultFolder"
  large_setup 3000
  local marker=$prefix/.update-started pid
  BEFORE=$(machine_state "$kDefaultFolder")
  touch "$marker"
  start_setup "$LARGE_SETUP_EXE" /AUTO /SILENT /NOBACKUP
  wait_unpacking "$kDefaultFolder" "$marker"
  pid=$(wine_process_of "$(win_path "$LARGE_SETUP_EXE")") || fail "no process of Setup.exe"
  kill -9 "$pid"
  wait_exit
  settle
  [ -e "$kDefaultFolder/$kRecord/journal.txt" ] || fail "the killed run left no rollback record"
}

scenario_RollbackUpdateKilledWhileUnpackingThenRerun() {
  local code=0 archive
  kill_while_unpacking

  # The same Setup.exe again, with a backup this time: it first undoes the killed run and says so, then
  # installs; its archive holds the old copy as the user left it, which shows that the undo came first.
  timeout 120 wine "$LARGE_SETUP_EXE" /AUTO /SILENT >/dev/null 2>"$prefix/.stderr" || code=$?
  settle
  [ "$code" = 0 ] || fail "the rerun ended with $code: $(cat "$prefix/.stderr")"
  grep -qF 'An earlier installation in C:\Program Files\VORN\ did not finish. Setup undid its changes' \
    "$prefix/.stderr" || fail "the rerun did not say it finished the killed run: $(cat "$prefix/.stderr")"
  [ ! -e "$kDefaultFolder/$kRecord" ] || fail "the record is left after the rerun"
  archive=$(find "$kDefaultFolder/!Backup" -iname '*.zip' | head -n 1)
  [ -n "$archive" ] || fail "the rerun wrote no backup archive"
  [ "$(unzip -p "$archive" 'Program/History.txt')" = "changed by the user" ] ||
    fail "the archive does not hold the user's History.txt: the undo did not come first"
  [ "$(cat "$kDefaultFolder/Plugins/Mine/mine.dll")" = "my plug-in" ] || fail "the user's plug-in was lost"
  [ -f "$kDefaultFolder/Media/clip3000.bin" ] || fail "the rerun did not install the product"
  grep -qxF 'InstallLocation=C:\Program Files\VORN\' <<<"$(reg_values "$kUninstallKey")" ||
    fail "no uninstall entry of the installation: $(reg_values "$kUninstallKey" 2>&1)"
  vorn_starts "$kDefaultFolder"
  echo "ok: an update killed while unpacking left its record; the same Setup.exe undid it first (and said so), then installed"
}

scenario_RollbackOfAKilledUpdateIsFinishedByTheUninstaller() {
  kill_while_unpacking
  # The old copy's uninstaller finds the record first: the old copy comes back, and then it goes.
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  [ ! -e "$kDefaultFolder/$kRecord" ] || fail "the record is left after the uninstallation"
  [ ! -e "$kDefaultFolder/VORN.exe" ] && [ ! -e "$kDefaultFolder/Media" ] ||
    fail "left in the program folder: $(ls -R "$kDefaultFolder")"
  # The user's own plug-in is no file of the product's: it stays, as it did before the killed update.
  [ "$(cat "$kDefaultFolder/Plugins/Mine/mine.dll")" = "my plug-in" ] || fail "the user's plug-in was lost"
  check_no_uninstall_entry
  echo "ok: the uninstaller undid the record of an update killed while unpacking, then uninstalled the old copy"
}

scenario_RollbackOfAKilledUpdateIsReportedBeforeTheWizard() {
  kill_while_unpacking
  # A person starts the same Setup.exe: once the language is chosen, a box says what was undone, and only
  # then does the wizard open, over the old copy as it was.
  choose_language English "$LARGE_SETUP_EXE"
  drive wait-window --class '#32770' --title Setup --timeout 120 >/dev/null || fail "no box about the killed run"
  # While the box is up, no wizard shows beside or behind it (a wizard opened with the box would be up by now).
  ! drive wait-window --class TWizardForm --timeout 2 >/dev/null 2>&1 || fail "the wizard shows while the box is up"
  drive wait-window --class '#32770' --title Setup --timeout 1 >/dev/null || fail "the box went by itself"
  screenshot wizard/rollback_recovered --class '#32770' --title Setup
  expect_text "$(answer_setup_box)" \
    'An earlier installation in C:\Program Files\VORN\ did not finish. Setup undid its changes'
  drive wait-window --class TWizardForm --timeout 60 >/dev/null || fail "no wizard after the box"
  expect_state "$BEFORE" "$kDefaultFolder"
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing the wizard did not ask"
  wait_setup
  vorn_starts "$kDefaultFolder"
  echo "ok: a box told of the killed update undone before the wizard opened over the old copy"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
