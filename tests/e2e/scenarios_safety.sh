#!/usr/bin/env bash
# End-to-end scenarios of what an installation must never harm: other people's files in the destination, a
# file a bad install script names outside it, a running VORN when the run is refused, the installed copy
# when the product package is corrupted, and a second installation after an uninstallation.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_safety.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# snapshot FOLDER: every file below FOLDER with its size, time and checksum, sorted.
snapshot() { (cd "$1" && find . -type f -printf '%P %s %T@ ' -exec md5sum {} \; | LC_ALL=C sort); }

# A VORN that runs (and would answer WM_CLOSE by closing), from a copy inside the prefix: a Setup.exe may
# take a running VORN's folder for the destination. VORN_PID is its process of this prefix.
start_vorn() {
  local folder=$prefix/drive_c/Running VORN
  mkdir -p "$folder"
  cp "$VORN_EXE" "$folder/VORN.exe"
  drv run "$(command_line "$folder/VORN.exe")" --wait-window TVORNMainForm --timeout 60 >/dev/null ||
    fail "VORN.exe shows no window"
  VORN_PID=$(own_process 'VORN\.exe') || fail "no VORN.exe process"
}
expect_vorn_running() { kill -0 "$VORN_PID" 2>/dev/null || fail "the running VORN was closed"; }

# english SECTION KEY: the sample's English text (fails when there is none).
english() {
  local value
  value=$(ini_value "$(tr -d '\r' <"$SAMPLE_SETUP/English.lng")" "$1" "$2")
  [ -n "$value" ] || fail "no [$1] $2 in English.lng"
  value=${value//\$NAME/VORN}
  # As shown: a caption's mnemonic markers do not show ("&Next >" reads "Next >").
  sed -E 's/&(.?)/\1/g' <<<"$value" | tr -d '\n'
}

# Shell links of the prefix's drive C and whether .vrn opens with VORN.
link_count() { (cd "$prefix/drive_c" && find . -iname '*.lnk' | wc -l); }
vrn_registered() { wine reg query 'HKLM\Software\Classes\.vrn' >/dev/null 2>&1; }

# An administrator's folder of other programs' files, installed into, updated and uninstalled: every one of
# its files stays where it was, byte for byte, and nothing of theirs lands in a backup.
scenario_ForeignFolderKeepsEveryFile() {
  local data=$prefix/drive_c/Data before
  mkdir -p "$data/Reports" "$data/Plugins/AudioCD"
  echo "my notes" >"$data/notes.txt"
  echo "third quarter" >"$data/Reports/q3.txt"
  echo "another program's plug-in" >"$data/Plugins/AudioCD/cd.dll"
  local theirs='^(notes\.txt|Reports/q3\.txt|Plugins/AudioCD/cd\.dll) '
  before=$(snapshot "$data")
  install_silently "/AUTO=C:\\Data" /SILENT
  check_files "$data"
  for step in install update; do
    [ "$(snapshot "$data" | grep -E "$theirs")" = "$before" ] ||
      fail "after the $step the foreign files are:"$'\n'"$(snapshot "$data" | grep -E "$theirs")"$'\n'"not:"$'\n'"$before"
    # The update archives what it overwrites, and nothing else: no archive would hide a foreign file in it.
    if [ $step = update ]; then
      compgen -G "$data/!Backup/*.zip" >/dev/null || fail "the update made no backup archive"
    fi
    local zip names
    for zip in "$data/!Backup"/*.zip; do
      [ -f "$zip" ] || continue
      names=$(unzip -Z1 "$zip")
      grep -qi '^Program/VORN.exe$' <<<"$names" || fail "$(basename "$zip") lacks the VORN.exe it replaced: $names"
      ! grep -qiE 'notes.txt|q3.txt|cd.dll' <<<"$names" || fail "a foreign file went into $(basename "$zip"): $names"
    done
    [ $step = update ] || install_silently "/AUTO=C:\\Data" /SILENT
  done
  check_files "$data"
  run_silent 0 "$data/Uninstall.exe" /AUTO /SILENT
  [ ! -e "$data/VORN.exe" ] || fail "VORN.exe is still there"
  # What stays is theirs, and VORN.ini (the settings an unattended uninstallation keeps).
  [ "$(snapshot "$data" | grep -v '^VORN.ini ')" = "$before" ] ||
    fail "the folder holds:"$'\n'"$(snapshot "$data")"$'\n'"expected:"$'\n'"$before"
  echo "ok: every foreign file stayed in place and unchanged through installation, update and uninstallation"
}

# A script entry outside the installation folder is refused before anything changes: the file it names, the
# installed copy and a running VORN are all as they were.
scenario_BadScriptIsRefusedBeforeAnythingChanges() {
  install_silently /AUTO /SILENT
  local planted=$prefix/drive_c/windows/vorn-planted.txt before text
  echo "placed by the machine's owner" >"$planted"
  before=$(snapshot "$kDefaultFolder")
  start_vorn
  start_setup "$SETUP_HOSTILE_EXE" /AUTO /SILENT
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'The install script'"'"'s entry "C:\Windows\vorn-planted.txt" cannot be installed'
  [ "$(cat "$planted")" = "placed by the machine's owner" ] || fail "the planted file was deleted or changed"
  [ "$(snapshot "$kDefaultFolder")" = "$before" ] || fail "the installed copy changed"
  expect_vorn_running
  echo "ok: the bad entry was refused first; the named file, the installed copy and the running VORN are untouched"
}

# A corrupted product package ends the wizard as soon as the background reading finds it, before the user
# chooses anything: the start-up's "Setup" box, exit code 1, and nothing changed (a running VORN included).
scenario_CorruptedProductPackageEndsTheWizardAtOnce() {
  install_silently /AUTO /SILENT
  local before text
  before=$(snapshot "$kDefaultFolder")
  start_vorn
  corrupt_copy "$SETUP_EXE" "$prefix/drive_c/Setup.exe" "$PRODUCT_PKG" $kChecksumOffset
  choose_language English "$prefix/drive_c/Setup.exe"
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 1
  expect_text "$text" "Package was corrupted" "Exception class: ESetupPackageReadError"
  [ "$(snapshot "$kDefaultFolder")" = "$before" ] || fail "the installed copy changed"
  expect_vorn_running

  # Where the work does run (/AUTO starts it at once), its first step closes VORN without waiting for the
  # reading (it changes nothing on disk); then it fails on the package before anything on disk changes. So
  # the VORN still running above shows that no work began in the wizard.
  start_wizard "$prefix/drive_c/Setup.exe" /AUTO
  wait_page Finish
  expect_text "$(wizard_tree)" "Package was corrupted"
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 4
  [ "$(snapshot "$kDefaultFolder")" = "$before" ] || fail "the work changed the installed copy"
  ! kill -0 "$VORN_PID" 2>/dev/null || fail "the work left VORN running: a running VORN shows nothing"
  echo "ok: the wizard ended with \"Package was corrupted\" before anything was chosen or changed (VORN ran on);" \
    "with /AUTO the work closed VORN and then stopped before anything on disk changed"
}

# Install, uninstall, install again: the second installation is a fresh one (the settings file an
# uninstallation leaves is no installed copy), with its shortcuts and file types back.
scenario_InstallAgainAfterUninstallBringsEverythingBack() {
  install_silently /AUTO /SILENT
  local links
  links=$(link_count)
  [ "$links" -gt 0 ] && vrn_registered || fail "the first installation made no shortcuts or file types"
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  [ -f "$kDefaultFolder/VORN.ini" ] || fail "the uninstallation took the settings too"
  [ "$(link_count)" = 0 ] && ! vrn_registered || fail "the uninstallation left shortcuts or file types"
  install_silently /AUTO /SILENT
  [ "$(link_count)" = "$links" ] || fail "$(link_count) shortcuts after installing again, $links the first time"
  vrn_registered || fail ".vrn is not registered after installing again"
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'

  # The wizard sees no installed copy either: no update offer, a summary of a fresh installation.
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  to_setup_page
  local update
  update=$(control_line "$(english PageSetup CB1)")
  [ -z "$update" ] || [[ $update == *" hidden"* ]] ||
    fail "the wizard offers to update a copy that is gone:"$'\n'"$(wizard_tree)"
  next_to_ready
  expect_summary "$kFreshSummary"
  install_from_summary
  [ "$(link_count)" = "$links" ] && vrn_registered || fail "the wizard's installation made no shortcuts or file types"
  echo "ok: an installation after an uninstallation is a whole one again, silently and through the wizard"
}

# The uninstaller's options page with both boxes ticked removes the whole program folder, though the
# uninstaller itself ran from it.
scenario_UninstallWithBothBoxesRemovesTheWholeFolder() {
  install_silently /AUTO /SILENT
  install_silently /AUTO /SILENT  # an update: its backup is in !Backup
  compgen -G "$kDefaultFolder/!Backup/*.zip" >/dev/null || fail "the update made no backup"
  start_english_wizard "$kDefaultFolder/Uninstall.exe"
  wait_page UninstallParams
  click "$(english PageUninstallParams CB1)"
  click "$(english PageUninstallParams CB2)"
  expect_marks "$(english PageUninstallParams CB1)" checked
  expect_marks "$(english PageUninstallParams CB2)" checked
  click Uninstall
  wait_page UninstallFinish
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 0
  [ ! -e "$kDefaultFolder" ] || fail "the program folder stays:"$'\n'"$(cd "$kDefaultFolder" && find .)"
  echo "ok: both boxes removed the whole program folder"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
