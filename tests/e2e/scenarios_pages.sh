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

close_before_work() {
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask"
  wait_setup
  expect_code "$EXIT_CODE" 2
}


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
  install_from_summary
  [ -z "$(find "$kDefaultFolder/!Backup" -iname '*.zip' 2>/dev/null)" ] ||
    fail "a backup was made although unticked: $(find "$kDefaultFolder/!Backup" -iname '*.zip')"
  echo "ok: update and backup boxes, W1 and W3, the update without backup and its summary"
}

# --- The folder browser of the destination page (TDUXFolderBrowserDialog).

kBrowseTitle="Select the folder to install VORN into"

# browser COMMAND OPTIONS...: vorndriver on the open folder browser.
browser() {
  local command=$1
  shift
  drive "$command" --class TDUXFolderBrowserDialog "$@"
}

# open_browser BUTTON: presses the edit's Browse button (captioned BUTTON) and waits for the folder browser.
open_browser() {
  click "$1"
  browser wait-window --timeout 30 >/dev/null || fail "no folder browser:"$'\n'"$(wizard_tree)"
}

# The tree's selected item as the dialog shows it.
browser_selection() { browser items --child SysTreeView32 | tr -d '\r' | sed -n 's/^ *"\(.*\)" selected.*/\1/p'; }

# Waits until the folder browser has gone (its owner, the wizard, is usable again before that).
browser_gone() {
  local waited=0
  while browser wait-window --timeout 0 >/dev/null 2>&1; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 100 ] || fail "the folder browser stayed open"
  done
}

# choose_folder PATH BUTTON: selects PATH in the tree and presses BUTTON.
choose_folder() {
  browser select --child SysTreeView32 --path "$1" || fail "cannot select $1"
  browser click --button "$2" || fail "no button $2"
  browser_gone
}

# The browser opens at the destination's deepest existing folder; what OK, Cancel and New Folder do to the
# destination and to the disk.
scenario_PagesSetupBrowse() {
  mkdir -p "$prefix/drive_c/vorn"
  to_setup_page
  open_browser "Browse..."
  screenshot english/3_setup_browse --class TDUXFolderBrowserDialog
  ! drive click --class TWizardForm --button "Next >" 2>/dev/null || fail "the wizard can be used under the browser"
  [ "$(browser text)" = "$kBrowseTitle" ] || fail "the browser's caption is \"$(browser text)\""
  local captions
  captions=$(browser tree | tr -d '\r')
  for caption in "$kBrowseTitle" "New Folder" OK Cancel; do
    grep -qF "\"$caption\"" <<<"$captions" || fail "the browser shows no \"$caption\":"$'\n'"$captions"
  done
  # C:\Program Files\VORN\ does not exist yet: its parent is selected.
  [ "$(browser_selection)" = "Program Files" ] || fail "selected: \"$(browser_selection)\""
  choose_folder 'C:\users' OK
  [ "$(edit_text)" = 'C:\users\VORN\' ] || fail "choosing C:\\users left \"$(edit_text)\""
  # A folder named after the product is taken as it is.
  open_browser "Browse..."
  [ "$(browser_selection)" = users ] || fail "the browser did not open at C:\\users: \"$(browser_selection)\""
  choose_folder 'C:\VORN' OK
  [ "$(edit_text)" = 'C:\vorn\' ] || fail "choosing C:\\vorn left \"$(edit_text)\""
  open_browser "Browse..."
  [ "$(browser_selection)" = vorn ] || fail "the browser did not open at C:\\vorn: \"$(browser_selection)\""
  choose_folder 'C:\users' Cancel
  [ "$(edit_text)" = 'C:\vorn\' ] || fail "Cancel changed the destination to \"$(edit_text)\""
  # New Folder under C:\, renamed through its label, then chosen.
  open_browser "Browse..."
  browser select --child SysTreeView32 --path 'C:' || fail "cannot select C:"
  browser click --button "New Folder" || fail "no New Folder button"
  [ -d "$prefix/drive_c/New Folder" ] || fail "New Folder made no folder: $(ls "$prefix/drive_c")"
  browser set-text --child Edit --value Media || fail "the new folder's name is not being edited"
  screenshot english/3_setup_browse_new_folder --class TDUXFolderBrowserDialog
  browser key --key enter
  # The folder is renamed on disk first, then in the tree.
  local waited=0
  until [ "$(browser_selection)" = Media ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 50 ] || fail "selected after the rename: \"$(browser_selection)\""
  done
  [ -d "$prefix/drive_c/Media" ] && [ ! -e "$prefix/drive_c/New Folder" ] ||
    fail "the new folder was not renamed: $(ls "$prefix/drive_c")"
  browser click --button OK
  browser_gone
  [ "$(edit_text)" = 'C:\Media\VORN\' ] || fail "choosing the new folder left \"$(edit_text)\""
  close_before_work
  echo "ok: the browser opened at the nearest existing folder; OK, a folder named VORN, Cancel and New Folder"
}

# browse_look NAME: the folder browser opened from the English setup page, saved as wizard/NAME, then
# cancelled; for the looks that the prefix's settings give it.
browse_look() {
  to_setup_page
  open_browser "Browse..."
  screenshot "wizard/$1" --class TDUXFolderBrowserDialog
  # The new folder's name being edited.
  browser select --child SysTreeView32 --path 'C:\users' || fail "cannot select C:\users"
  browser click --button "New Folder" || fail "no New Folder button"
  browser set-text --child Edit --value "My Media" || fail "the new folder's name is not being edited"
  screenshot "wizard/$1_new_folder" --class TDUXFolderBrowserDialog
  browser key --key escape
  browser click --button Cancel || fail "no Cancel button"
  browser_gone
  close_before_work
}

# The mean lightness of a picture, 0 (black) to 100 (white).
lightness() { convert "$1" -colorspace Gray -format '%[fx:int(100*mean)]' info:; }

scenario_PagesSetupBrowseDark() {
  use_dark_mode
  browse_look dark_3_setup_browse
  local light
  light=$(lightness "$E2E_SCREENS/wizard/dark_3_setup_browse.png")
  [ "$light" -lt 35 ] || fail "the dark folder browser is light ($light of 100)"
  echo "ok: the folder browser in dark mode (screen in $E2E_SCREENS/wizard/dark_3_setup_browse.png)"
}

scenario_PagesSetupBrowseAt144Dpi() {
  use_dpi 144
  browse_look dpi144_3_setup_browse
  local size
  size=$(identify -format '%w' "$E2E_SCREENS/wizard/dpi144_3_setup_browse.png" 2>/dev/null) || size=0
  [ "$size" -ge 630 ] || fail "the folder browser is $size pixels wide at 144 DPI, not 630 and its frame"
  echo "ok: the folder browser at 144 DPI (screen in $E2E_SCREENS/wizard/dpi144_3_setup_browse.png)"
}

# The German wizard's browser speaks German.
scenario_PagesSetupBrowseGerman() {
  start_wizard_in Deutsch "$SETUP_EXE"
  wait_page Welcome
  click "Weiter >"
  click "Ich akzeptiere die Bedingungen der Lizenzvereinbarung"
  click "Weiter >"
  wait_page Setup
  open_browser "Durchsuchen..."
  screenshot german/3_setup_browse --class TDUXFolderBrowserDialog
  local title="Wählen Sie den Ordner, in den VORN installiert wird" captions caption
  [ "$(browser text)" = "$title" ] || fail "the browser's caption is \"$(browser text)\""
  captions=$(browser tree | tr -d '\r')
  for caption in "$title" "Neuer Ordner" OK Abbrechen; do
    grep -qF "\"$caption\"" <<<"$captions" || fail "the browser shows no \"$caption\":"$'\n'"$captions"
  done
  browser click --button Abbrechen || fail "no button Abbrechen"
  browser_gone
  close_before_work
  echo "ok: the German folder browser (screen in $E2E_SCREENS/german/3_setup_browse.png)"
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
