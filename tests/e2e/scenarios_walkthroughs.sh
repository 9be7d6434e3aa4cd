#!/usr/bin/env bash
# Walk-throughs in every language the setup carries: an interactive installation, a second run that offers
# the update, and the uninstallation, clicked through with the language's own captions (read from the
# language files of sample/setup, so a missing or misplaced text shows as a control that cannot be found).
# Every page is saved under out/screens/<language>/ for a person to look at; the dark and 144-DPI runs add
# their pages there with a prefix. The Russian run also checks the add-ons offer end to end: the choices of
# its page reach the summary and the add-on installer's switches.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_walkthroughs.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# text SECTION KEY: the text of the walk's language as the setup shows it ($NAME expanded, the mnemonic
# markers of captions gone: "&Next >" reads "Next >").
text() {
  local written
  written=$(lng_text "$SETUP_LANGUAGE" "$1" "$2") || exit 1
  without_mnemonics "$written"
}

# The language dialog shows each language under its own name.
language_item() { text File Name; }

wshot() { screenshot "$SCREENS/${SHOT_PREFIX:-}$1" --class TWizardForm; }
press() { click "$(text "$1" "$2")"; }

start_wizard_in_language() { start_wizard_in "$(language_item)" "$@"; }

# The wizard closed before any work, the question answered with OK: exit code 2.
close_wizard_before_work() {
  drive close --class TWizardForm
  drive answer --caption "$(text Common Caption)" --button "$(text Common lOk)" --timeout 30 >/dev/null ||
    fail "closing did not ask"
  wait_setup
  expect_code "$EXIT_CODE" 2
}

# The add-on installer's one line per start, once it has written it.
addon_log() {
  local log waited=0
  until log=$(find "$prefix/drive_c/users" -path '*/VORN Extras/install.log' 2>/dev/null | head -n 1) && [ -n "$log" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 150 ] || fail "the add-on installer was not started"
  done
  sleep 0.5
  tr -d '\r' <"$log"
}

install_walk() {
  start_wizard_in_language "$SETUP_EXE"
  wait_page Welcome
  wshot 1_welcome
  press Common bNext
  wait_page License
  wshot 2_license
  press PageLicense L1
  press Common bNext
  wait_page Setup
  wshot 3_setup
  press Common bNext
  if [ "$SETUP_LANGUAGE" = Russian ]; then
    wait_page Addons
    expect_marks "$(text PageAddons CB1)" checked
    expect_marks "$(text PageAddons CB2)" checked
    expect_marks "$(text PageAddons CB3)" checked
    # The supplier's names from addons.ini, inside the language's sentences.
    grep -qF "VORN Extras" <<<"$(wizard_tree)" || fail "the add-ons page does not name the supplier"
    press PageAddons CB2
    wshot 4_addons
    press Common bNext
  fi
  wait_page Integration
  wshot 5_integration
  press Common bNext
  wait_page ReadyToInstall
  if [ "$SETUP_LANGUAGE" = Russian ]; then
    local summary
    summary=$(summary_text)
    for key in Title CB1 CB3; do
      grep -qF "$(text PageAddons "$key")" <<<"$summary" || fail "the summary misses the add-on line $key"
    done
    ! grep -qF "$(text PageAddons CB2)" <<<"$summary" || fail "the summary lists the unticked add-on choice"
  fi
  wshot 6_ready
  freeze_vorn
  press Common bInstall
  wait_page Install
  wait_status "$(text Common A8)"
  wshot 7_progress
  thaw_vorn
  wait_page Finish
  wshot 8_finish
  press PageFinish CB1
  press Common bFinish
  wait_setup
  expect_code "$EXIT_CODE" 0
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
}

# A second run finds the copy: the setup page offers the update; closed before any work.
update_offer() {
  start_wizard_in_language "$SETUP_EXE"
  wait_page Welcome
  press Common bNext
  press PageLicense L1
  press Common bNext
  wait_page Setup
  expect_marks "$(text PageSetup CB1)" checked '!hidden'
  expect_marks "$(text PageSetup W1)" '!hidden'
  wshot 3_setup_update
  close_wizard_before_work
}

uninstall_walk() {
  start_wizard_in_language "$kDefaultFolder/Uninstall.exe"
  wait_page UninstallParams
  press PageUninstallParams CB1
  wshot 9_uninstall_options
  freeze_vorn
  press Common bUninstall
  wait_page Uninstall
  wait_status "$(text Common A8)"
  wshot 10_uninstall_progress
  thaw_vorn
  wait_page UninstallFinish
  wshot 11_uninstall_finish
  press Common bFinish
  wait_setup
  expect_code "$EXIT_CODE" 0
  [ ! -e "$kDefaultFolder/VORN.exe" ] || fail "VORN.exe is still there"
}

# walk LANGUAGE: the whole walk in a language; screens in out/screens/<language in lower case>/.
walk() {
  SETUP_LANGUAGE=$1
  SCREENS=${SETUP_LANGUAGE,,}
  LANGUAGE_FAMILY=$(text File Family)
  install_walk
  if [ "$SETUP_LANGUAGE" = Russian ]; then
    # The extensions box was unticked: the installer is told not to associate, to add the viewer and shortcuts.
    [ "$(addon_log)" = "/S /NOASSOC /VIEWER /SHORTCUTS " ] || fail "the add-on installer was started with \"$(addon_log)\""
  else
    [ -z "$(find "$prefix/drive_c/users" -path '*/VORN Extras' 2>/dev/null)" ] || fail "add-ons were installed in $SETUP_LANGUAGE"
  fi
  update_offer
  uninstall_walk
  echo "ok: the $SETUP_LANGUAGE walk-through installed, offered the update and uninstalled (screens in $E2E_SCREENS/$SCREENS/${SHOT_PREFIX:-}*)"
}

scenario_WalkThroughEnglish() { walk English; }
scenario_WalkThroughGerman() { walk German; }
scenario_WalkThroughRussian() { walk Russian; }

scenario_WalkThroughRussianDark() {
  use_dark_mode
  SHOT_PREFIX=dark_ walk Russian
}

scenario_WalkThroughRussianAt144Dpi() {
  use_dpi 144
  SHOT_PREFIX=dpi144_ walk Russian
}

# in_russian: the texts and checks of a Russian run.
in_russian() {
  SETUP_LANGUAGE=Russian
  SCREENS=russian
  LANGUAGE_FAMILY=RU
}

to_addons_page() {
  start_wizard_in_language "$1"
  wait_page Welcome
  press Common bNext
  press PageLicense L1
  press Common bNext
  wait_page Setup
  press Common bNext
}

scenario_AddonsAllUntickedStartNothing() {
  in_russian
  to_addons_page "$SETUP_EXE"
  wait_page Addons
  local key summary
  for key in CB1 CB2 CB3; do press PageAddons "$key"; done
  # Leaving and coming back shows the choices as they were left.
  press Common bNext
  wait_page Integration
  press Common bBack
  wait_page Addons
  for key in CB1 CB2 CB3; do expect_marks "$(text PageAddons "$key")" '!checked'; done
  press Common bNext
  press Common bNext
  wait_page ReadyToInstall
  summary=$(summary_text)
  for key in CB1 CB2 CB3; do
    ! grep -qF "$(text PageAddons "$key")" <<<"$summary" || fail "the summary lists the unticked add-on choice $key"
  done
  wshot 6_ready_without_addons
  press Common bInstall
  wait_page Finish
  press PageFinish CB1
  press Common bFinish
  wait_setup
  expect_code "$EXIT_CODE" 0
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  [ -z "$(find "$prefix/drive_c" -iname VornExtras.exe -o -ipath '*/VORN Extras' 2>/dev/null)" ] ||
    fail "the add-on installer was unpacked or started although nothing was chosen"
  echo "ok: no add-on chosen: none in the summary, the add-on installer neither unpacked nor started"
}

scenario_AddonsWithoutTheirPictureEndInTheBox() {
  # The offer cannot be shown: the Russian wizard is not built, the box says why, exit code 1.
  in_russian
  choose_language "$(language_item)" "$SETUP_WITHOUT_ADDONS_PICTURE_EXE"
  local text
  drive wait-window --class '#32770' --title Setup --timeout 120 >/dev/null || fail "no \"Setup\" box"
  text=$(answer_setup_box)
  expect_text "$text" 'Cannot locate "addons.png" file in setup archive'
  wait_setup
  expect_code "$EXIT_CODE" 1
  # A language without the offer never builds the page: the English wizard of the same program works.
  SETUP_LANGUAGE=English
  start_wizard_in_language "$SETUP_WITHOUT_ADDONS_PICTURE_EXE"
  wait_page Welcome
  close_wizard_before_work
  echo "ok: the add-ons page without its picture ends the Russian wizard in the box; the English one is unaffected"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
