#!/usr/bin/env bash
# End-to-end scenarios of the wizard: interactive runs of Setup.exe and its uninstaller, driven through
# vorndriver as a user would click through them, with every page saved as a PNG for a person to look at.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_wizard.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Welcome, licence (accepted), summary, progress (held while VORN does not answer), finish, each saved.
walk_to_finish() {
  wait_page Welcome
  shot 1_welcome
  click "Next >"
  wait_page License
  shot 2_license
  click "$kAccept"
  click "Next >"
  wait_page Setup
  shot 3_setup
  click "Next >"
  wait_page Integration
  shot 3_integration
  click "Next >"
  wait_page ReadyToInstall
  shot 3_ready
  freeze_vorn
  click Install
  wait_page Install
  wait_status "Closing running copies of VORN"
  shot 4_progress
  thaw_vorn
  wait_page Finish
  shot 5_finish
}

# A whole English installation saved page by page; the finish page's "Run VORN now" is unticked.
walk_through() {
  start_english_wizard "$SETUP_EXE"
  walk_to_finish
  click "Run VORN now"
  expect_marks "Run VORN now" '!checked'
  click Finish
  wait_exit
  # Setup starts VORN before it ends: a VORN of the installed folder would be running now.
  local vorn
  ! vorn=$(own_process 'Program Files.VORN.VORN\.exe') || fail "VORN was started although unticked: process $vorn"
  settle
  expect_code "$EXIT_CODE" 0
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
}

scenario_WizardInstallsAndStartsVorn() {
  start_english_wizard "$SETUP_EXE"
  [ "$(wizard_pages)" = "Welcome License Setup Integration ReadyToInstall Install Finish" ] ||
    fail "pages of an interactive installation: $(wizard_pages)"
  walk_to_finish
  expect_marks "Run VORN now" checked '!hidden'
  expect_marks "Finish" '!disabled'
  click Finish
  # Started through the spawn service, as the desktop user: not a child of Setup.exe.
  drv wait-window --class TVORNMainForm --any-process --timeout 60 >/dev/null || fail "VORN was not started from the finish page"
  drv close --class TVORNMainForm --any-process
  wait_setup
  expect_code "$EXIT_CODE" 0
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: welcome, licence, summary, progress, finish; VORN started; exit code 0 (screens in $E2E_SCREENS/wizard)"
}

scenario_WizardWalkThroughDark() {
  use_dark_mode
  SHOT_PREFIX=dark_ walk_through
  echo "ok: the dark walk-through installed (screens in $E2E_SCREENS/wizard/dark_*)"
}

scenario_WizardWalkThroughAt144Dpi() {
  use_dpi 144
  SHOT_PREFIX=dpi144_ walk_through
  local size
  size=$(identify -format '%w' "$E2E_SCREENS/wizard/dpi144_1_welcome.png" 2>/dev/null) || size=0
  [ "$size" -ge 960 ] || fail "the window is $size pixels wide at 144 DPI, not 960 and its frame"
  echo "ok: the walk-through at 144 DPI installed (screens in $E2E_SCREENS/wizard/dpi144_*)"
}

scenario_WizardLicenceGate() {
  start_english_wizard "$SETUP_EXE"
  wait_page Welcome
  expect_marks "Next >" '!disabled'
  [[ $(control_line "< Back") == *" hidden" ]] || fail "Back is offered on the first page"
  click "Next >"
  wait_page License
  expect_marks "Next >" disabled
  [[ $(control_line "< Back") == *" hidden" ]] || fail "Back is offered on the licence page"
  # By keys alone: the focus starts in the licence viewer, which keeps Tab for itself and asks the page to
  # move on; Tab reaches the box and Space ticks it.
  drive key --class TWizardForm --key tab
  drive key --class TWizardForm --key space
  expect_marks "$kAccept" checked
  expect_marks "Next >" '!disabled'
  click "$kAccept"
  expect_marks "Next >" disabled
  click "$kAccept"
  click "Next >"
  wait_page Setup
  click "< Back"
  wait_page License
  expect_marks "$kAccept" checked
  expect_marks "Next >" '!disabled'
  # Nothing began: closing asks, and OK ends the run before any work.
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask"
  wait_setup
  expect_code "$EXIT_CODE" 2
  [ ! -e "$kDefaultFolder" ] || fail "something was installed"
  echo "ok: Next only with the licence accepted, Back keeps it; closed before the work with exit code 2"
}

scenario_WizardAutoShowsProgressAndFinishOnly() {
  # Held at its first step by a VORN that does not answer, so that the window can be read before it closes.
  # (A running VORN's folder is where /AUTO installs: it runs from the default one.)
  freeze_vorn "$kDefaultFolder"
  start_wizard "$SETUP_EXE" /AUTO
  wait_status "Closing running copies of VORN"
  [ "$(wizard_pages)" = "Install Finish" ] || fail "pages of /AUTO: $(wizard_pages)"
  thaw_vorn
  # Without errors the window closes by itself.
  wait_setup
  expect_code "$EXIT_CODE" 0
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: /AUTO showed the progress and finish pages only and closed by itself, exit code 0"
}

scenario_WizardUninstalls() {
  install_silently /AUTO /SILENT
  start_english_wizard "$kDefaultFolder/Uninstall.exe"
  [ "$(wizard_pages)" = "UninstallParams Uninstall UninstallFinish" ] ||
    fail "pages of an uninstallation: $(wizard_pages)"
  wait_page UninstallParams
  click Uninstall
  wait_page UninstallFinish
  SHOT_PREFIX=uninstall_ shot finish
  expect_marks "Finish" '!disabled'
  [ -z "$(control_line "Run VORN now")" ] || fail "the uninstall finish page offers to run VORN"
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 0
  [ ! -e "$kDefaultFolder/VORN.exe" ] || fail "VORN.exe is still there"
  check_no_uninstall_entry
  echo "ok: the uninstaller's wizard ran its progress and finish pages and removed VORN, exit code 0"
}

scenario_WizardAutoUninstallShowsProgressAndFinishOnly() {
  install_silently /AUTO /SILENT
  # Held at its first step by a VORN that does not answer, so that the window can be read before it closes.
  freeze_vorn
  start_wizard "$kDefaultFolder/Uninstall.exe" /AUTO
  wait_status "Closing running copies of VORN"
  [ "$(wizard_pages)" = "Uninstall UninstallFinish" ] || fail "pages of an /AUTO uninstallation: $(wizard_pages)"
  thaw_vorn
  wait_setup
  expect_code "$EXIT_CODE" 0
  check_no_uninstall_entry
  echo "ok: /AUTO uninstalled with its progress and finish pages, exit code 0"
}

scenario_WizardShowsTheErrors() {
  # An installed copy with a file in use: its backup fails, and so does the run.
  install_silently /AUTO /SILENT
  hold "$kDefaultFolder/History.txt"
  start_english_wizard "$SETUP_EXE"
  wait_page Welcome
  click "Next >"
  click "$kAccept"
  next_to_ready
  click Install
  wait_page Finish
  SHOT_PREFIX=error_ shot finish
  expect_marks "Installation failed" '!hidden'
  [[ $(grep -A1 '"Edit" "An error' <<<"$(wizard_tree)") == *History.txt* ]] || fail "the memo does not list the error:"$'\n'"$(wizard_tree)"
  [ -z "$(control_line "Run VORN now")" ] || expect_marks "Run VORN now" hidden
  # The heading is red: pure red pixels in the picture.
  local red
  red=$(convert "$E2E_SCREENS/wizard/error_finish.png" -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
    -format '%[fx:mean*w*h]' info:)
  [ "${red%.*}" -gt 50 ] || fail "the heading is not red ($red red pixels)"
  # The work is done: the close box does nothing, the user leaves through Finish.
  drive close --class TWizardForm --close-box
  sleep 1
  drive wait-window --class TWizardForm --timeout 1 >/dev/null || fail "the close box closed the finished wizard"
  click Finish
  wait_exit
  release
  settle
  expect_code "$EXIT_CODE" 4
  echo "ok: the failed run showed a red heading and the error in the memo, the close box was off, exit code 4"
}

# close_while_working BUTTON: an /AUTO installation into the running VORN's folder, the default one, held
# in its first step, is closed and the question answered with BUTTON; VORN is let go afterwards.
close_while_working() {
  freeze_vorn "$kDefaultFolder"
  start_wizard "$SETUP_EXE" /AUTO
  wait_page Install
  wait_status "Closing running copies of VORN"
  drive close --class TWizardForm
  drive wait-window --class '#32770' --title "VORN Setup" --timeout 30 >/dev/null || fail "closing did not ask"
  screenshot wizard/close_question --class '#32770' --title "VORN Setup"
  QUESTION=$(drive answer --caption "VORN Setup" --button "$1" --print-text --timeout 30) || fail "no $1"
  expect_text "$QUESTION" "Are you sure you want to cancel VORN Setup?"
  thaw_vorn
}

scenario_WizardCloseQuestion() {
  # OK stops the work at the next step, and the window closes once it has stopped: no further click.
  close_while_working OK
  wait_setup
  expect_code "$EXIT_CODE" 5
  [ "$(ls "$kDefaultFolder")" = VORN.exe ] || fail "the cancelled run went on to unpack files: $(ls "$kDefaultFolder")"

  # Cancel changes nothing: the same run goes on and, succeeding, closes by itself.
  close_while_working Cancel
  local waited=0
  while kill -0 "$SETUP_JOB" 2>/dev/null; do
    ! grep -qF "The operation was cancelled by the user." <<<"$(wizard_tree 2>/dev/null)" || fail "Cancel stopped the run"
    sleep 0.5
    waited=$((waited + 1))
    [ $waited -lt 240 ] || fail "the run did not end within 120 s of Cancel:"$'\n'"$(wizard_tree)"
  done
  wait_setup
  expect_code "$EXIT_CODE" 0
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: OK stopped the run at the next step and closed the window (exit code 5, nothing unpacked); after Cancel it installed (exit code 0)"
}

scenario_WizardWithoutItsPictureEndsInTheBox() {
  # The window cannot be built: the box of the start-up says why and waits for the user, exit code 1.
  local text
  start_setup "$SETUP_WITHOUT_HEADER_EXE" /AUTO
  drive wait-window --class '#32770' --title Setup --timeout 120 >/dev/null || fail "no \"Setup\" box"
  screenshot wizard/setup_box --class '#32770' --title Setup
  text=$(answer_setup_box)
  expect_text "$text" 'Cannot locate "header.png" file in setup archive' "Exception class: EInstallerInstallError"
  wait_setup
  expect_code "$EXIT_CODE" 1
  echo "ok: no wizard without its picture: the box said why, exit code 1"
}

# pixel_at FILE X Y: the colour of one pixel of a picture as "R,G,B".
pixel_at() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

scenario_WizardKeysAndColourModeAtRunTime() {
  start_english_wizard "$SETUP_EXE"
  wait_page Welcome
  # Escape never closes and asks nothing; Enter presses the default button, Next.
  drive key --class TWizardForm --key escape
  sleep 1
  ! drive wait-window --class '#32770' --timeout 0 >/dev/null 2>&1 || fail "Escape asked to close"
  [ "$(current_page)" = Welcome ] || fail "Escape left the welcome page"
  drive key --class TWizardForm --key enter
  wait_page License
  # Next is disabled until the licence is accepted: Enter does nothing.
  drive key --class TWizardForm --key enter
  sleep 1
  [ "$(current_page)" = License ] || fail "Enter passed the licence without its acceptance"

  # The user switches Windows to dark: the open wizard follows at once.
  shot colour_before
  [ "$(pixel_at "$E2E_SCREENS/wizard/colour_before.png" 14 300)" = "255,255,255" ] || fail "the light page is not white"
  use_dark_mode
  drive setting-change --class TWizardForm --value ImmersiveColorSet
  shot colour_after
  [ "$(pixel_at "$E2E_SCREENS/wizard/colour_after.png" 14 300)" = "38,38,38" ] ||
    fail "the page did not turn dark: $(pixel_at "$E2E_SCREENS/wizard/colour_after.png" 14 300)"
  # Enter on the licence page does press Next once the licence is accepted.
  click "$kAccept"
  drive key --class TWizardForm --key enter
  wait_page Setup
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask"
  wait_setup
  expect_code "$EXIT_CODE" 2
  echo "ok: Escape ignored, Enter pressed Next (past the licence gate only when accepted); the wizard turned dark at run time"
}

# The progress page while the work runs (held at its first step by a VORN that does not answer): Back is
# hidden, the footer button disabled, the page carries the title and description that the header shows;
# then both bars run to their end.
scenario_WizardProgressPage() {
  to_setup_page
  next_to_ready
  freeze_vorn
  click Install
  wait_page Install
  wait_status "Closing running copies of VORN"
  shot progress_held
  local tree before after
  tree=$(wizard_tree)
  grep -qF '"TSetupPageInstall" "Installing: Please wait while VORN is being installed."' <<<"$tree" ||
    fail "the page does not carry its title and description:"$'\n'"$tree"
  grep -q '"Button" "[^"]*" id 1001 hidden' <<<"$tree" || fail "Back is offered while the work runs:"$'\n'"$tree"
  grep -q '"Button" "[^"]*" id 1002 disabled' <<<"$tree" || fail "the footer button is enabled while the work runs:"$'\n'"$tree"
  before=$(bars_of_install_page)
  thaw_vorn
  wait_page Finish
  after=$(bars_of_install_page)
  [ "$after" = "100 100 " ] || fail "the bars ended at $after (they stood at $before while held):"$'\n'"$(wizard_tree)"
  [ "$before" != "$after" ] || fail "the bars did not move from $before"
  click "Run VORN now"
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 0
  echo "ok: while the work ran Back was hidden, the button disabled, the header's texts on the page; the bars went from $before to $after"
}

# The overall and the step's bar of the progress page, as "OVERALL STEP ".
bars_of_install_page() {
  wizard_tree | awk '/^  "TSetupPageInstall"/ { page = 1; next } /^  "/ { page = 0 } page' |
    sed -n 's/.*"msctls_progress32" "[^"]*" id [0-9]*[a-z ]* at \([0-9]*\).*/\1/p' | tr '\n' ' '
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
