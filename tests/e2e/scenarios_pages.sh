#!/usr/bin/env bash
# End-to-end scenarios of the product's own wizard pages: the destination and mode, the integration and
# the uninstall options, clicked through as a user would; every page saved per language under
# out/screens/<language>/, and the summary that the choices lead to compared whole.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_pages.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# page_shot LANGUAGE NAME: the wizard as it is now, in out/screens/LANGUAGE/NAME.png.
page_shot() { screenshot "$1/${SHOT_PREFIX:-}$2" --class TWizardForm; }

# expect_summary EXPECTED: the summary, compared whole.
expect_summary() {
  local actual expected
  actual=$(summary_text)
  expected=$(printf '%s\n' "$1")
  [ "$actual" = "$expected" ] || fail "the summary differs:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
}

# type_destination TEXT: the user types TEXT into the destination edit.
type_destination() { drive set-text --class TWizardForm --child Edit --value "$1" || fail "cannot type into the edit"; }

# expect_page_state WARNING MARKS...: the warning under the choices ("" for none), then marks of controls
# as "TEXT=MARK,MARK".
expect_page_state() {
  local warning=$1 pair
  shift
  if [ -z "$warning" ]; then
    [ -z "$(wizard_tree | grep -F "$kW1")$(wizard_tree | grep -F "$kW3")" ] || fail "a warning shows:"$'\n'"$(wizard_tree)"
  else
    expect_marks "$warning" '!hidden'
  fi
  for pair in "$@"; do
    IFS=, read -r -a marks <<<"${pair#*=}"
    expect_marks "${pair%%=*}" "${marks[@]}"
  done
}

kUpdate="Update the installed copy of VORN"
kBackup="Back up the existing installation before updating"
kPortable="Portable installation"
kRegular="Regular installation: every user keeps his own settings"
kW1="The installed copy of VORN will be updated. Your settings, playlists and media library are kept."
kW3="VORN is already installed on this computer. The copy in the destination folder will be replaced."

to_setup_page() {
  start_english_wizard "$SETUP_EXE"
  wait_page Welcome
  click "Next >"
  click "$kAccept"
  click "Next >"
  wait_page Setup
}

close_before_work() {
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask"
  wait_setup
  expect_code "$EXIT_CODE" 2
}

kFreshSummary='Destination folder:
 * C:\Program Files\VORN\

Installation Options:
 * Regular installation: every user keeps his own settings
 * Back up the existing installation before updating

Windows integration:
 * Integrate VORN into Windows
 * Add VORN commands to the context menu of files and folders
 * Associate supported media files with VORN

Shortcuts:
 * Create a shortcut on the desktop
 * Create a shortcut in the Start menu
'

# A fresh machine: what typing, emptying and the mode radios do to the destination, Next and the summary.
scenario_PagesSetupFreshAndPortable() {
  to_setup_page
  page_shot english 3_setup
  expect_page_state "" "$kUpdate=hidden" "$kBackup=hidden" "$kRegular=checked,!disabled" "$kPortable=!checked,!disabled"
  [ "$(edit_text)" = 'C:\Program Files\VORN\' ] || fail "the destination shows \"$(edit_text)\""
  # Typing: the session takes each change at once, the edit keeps the user's text as typed.
  local typed
  for typed in 'C:\Apps\VORN' '' 'C:\Program Files\VORN'; do
    type_destination "$typed"
    [ "$(edit_text)" = "$typed" ] || fail "typing \"$typed\" left \"$(edit_text)\" in the edit"
    if [ -z "$typed" ]; then expect_marks "Next >" disabled; else expect_marks "Next >" '!disabled'; fi
  done
  click "Next >"
  wait_page Integration
  page_shot english 5_integration
  click "Next >"
  wait_page ReadyToInstall
  page_shot english 6_ready
  expect_summary "$kFreshSummary"
  click "< Back"
  wait_page Integration
  click "< Back"
  wait_page Setup
  # Portable moves the destination out of Program Files, to the user's desktop.
  click "$kPortable"
  local portable
  portable=$(edit_text)
  [[ $portable == 'C:\'*'\Desktop\VORN\' ]] || fail "portable mode put the destination at \"$portable\""
  expect_page_state "" "$kPortable=checked" "$kRegular=!checked"
  page_shot english 3_setup_portable
  # A portable copy leaves Windows alone: no integration page.
  click "Next >"
  wait_page ReadyToInstall
  page_shot english 6_ready_portable
  expect_summary "Destination folder:
 * $portable

Installation Options:
 * Portable installation
 * Back up the existing installation before updating
"
  # Back steps over the integration page as well.
  click "< Back"
  wait_page Setup
  click "$kRegular"
  [ "$(edit_text)" = 'C:\Program Files\VORN\' ] || fail "the regular mode did not restore the default: \"$(edit_text)\""
  close_before_work
  echo "ok: typing, emptying, portable and back; the fresh and the portable summaries (screens in $E2E_SCREENS/english)"
}

# An updatable copy at the destination: update and backup, W1 and locked radios; unchecking update shows W3.
scenario_PagesSetupUpdate() {
  install_silently /AUTO /SILENT
  to_setup_page
  page_shot english 3_setup_update
  expect_page_state "$kW1" "$kUpdate=checked,!hidden" "$kBackup=checked,!hidden" "$kRegular=checked,disabled" \
    "$kPortable=disabled"
  click "$kUpdate"
  page_shot english 3_setup_replace
  expect_page_state "$kW3" "$kUpdate=!checked,!hidden" "$kBackup=hidden" "$kRegular=!disabled" "$kPortable=!disabled"
  click "$kUpdate"
  click "$kBackup"
  expect_page_state "$kW1" "$kUpdate=checked" "$kBackup=!checked,!hidden"
  # An update keeps the integration it has: no integration page.
  click "Next >"
  wait_page ReadyToInstall
  page_shot english 6_ready_update
  expect_summary 'Destination folder:
 * C:\Program Files\VORN\

Installation Options:
 * Update the installed copy of VORN
'
  click Install
  wait_page Finish
  click "Run VORN now"
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 0
  [ -z "$(ls "$kDefaultFolder"/Backup* 2>/dev/null)" ] || fail "a backup was made although unticked"
  echo "ok: update and backup boxes, W1 and W3, the update without backup and its summary"
}

# uninstall_with BOXES BACKUP PROFILE: an installation with a backup in !Backup and a profile in Profile,
# uninstalled through the wizard with the options page's boxes ticked as BOXES says ("CB1 CB2": backups,
# profiles); BACKUP and PROFILE say what is left ("kept" or "removed").
uninstall_with() {
  local boxes=$1 box
  install_silently /AUTO /SILENT
  mkdir -p "$kDefaultFolder/!Backup" "$kDefaultFolder/Profile"
  echo zip >"$kDefaultFolder/!Backup/old.zip"
  echo mine >"$kDefaultFolder/Profile/Playlist.vpl"
  start_english_wizard "$kDefaultFolder/Uninstall.exe"
  wait_page UninstallParams
  expect_marks "Remove the backups of earlier versions" '!checked'
  expect_marks "Remove the settings, playlists and media library of all users" '!checked'
  for box in $boxes; do
    case $box in
      CB1) click "Remove the backups of earlier versions" ;;
      CB2) click "Remove the settings, playlists and media library of all users" ;;
    esac
  done
  page_shot english "9_uninstall_options${boxes:+_${boxes// /_}}"
  click Uninstall
  wait_page UninstallFinish
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 0
  local backup=kept profile=kept
  [ -e "$kDefaultFolder/!Backup/old.zip" ] || backup=removed
  [ -e "$kDefaultFolder/Profile/Playlist.vpl" ] || profile=removed
  [ "$backup $profile" = "$2 $3" ] || fail "ticked \"$boxes\": the backup was $backup, the profile $profile"
  [ ! -e "$kDefaultFolder/VORN.exe" ] || fail "VORN.exe is still there"
  echo "ok: ticked \"$boxes\": the backup $backup, the profile $profile"
}

scenario_UninstallOptionsKeepEverythingUnticked() { uninstall_with "" kept kept; }
scenario_UninstallOptionsRemoveBackups() { uninstall_with CB1 removed kept; }
scenario_UninstallOptionsRemoveProfiles() { uninstall_with CB2 kept removed; }

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
