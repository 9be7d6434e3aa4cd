#!/usr/bin/env bash
# End-to-end scenarios of the program folder the installer makes: it is made just before the rollback record
# begins inside it (with Program Files' rights, which only Windows keeps; Wine makes them up), the record
# names it, and a fresh installation that is undone takes back the folders it made itself.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_program_folder.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# A fresh installation into E:\Apps\VORN (neither folder there) on a drive with too little room: the room
# check refuses it after the folders and the record were made; the undo leaves the drive as it was, and the
# refusal of the user's drive is told plainly.
scenario_ProgramFolderOfAnUndoneFreshInstallationIsTakenBack() {
  local text
  small_drive 16
  fill_drive 64
  start_setup "$SETUP_EXE" '/AUTO=E:\Apps\VORN' /SILENT
  drive wait-window --class '#32770' --title Setup --timeout 120 >/dev/null || fail "no \"Setup\" box appeared"
  screenshot wizard/refused_no_room --class '#32770' --title Setup
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'There is not enough space on the disk E:\ to install VORN: '
  ! grep -qE "Exception class|TSetupActionPrepare|-----" <<<"$text" || fail "the refusal reads as a fault: $text"
  settle
  [ ! -e "$SMALL_DRIVE/Apps" ] || fail "the undone run left the folders it made: $(cd "$SMALL_DRIVE" && find Apps)"
  [ "$(ls -A "$SMALL_DRIVE")" = filler.bin ] || fail "the drive holds more than before: $(ls -A "$SMALL_DRIVE")"
  check_no_uninstall_entry
  echo "ok: the refused fresh installation took back E:\\Apps\\VORN and E:\\Apps, and said why plainly"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
