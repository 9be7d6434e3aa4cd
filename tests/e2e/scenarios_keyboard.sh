#!/usr/bin/env bash
# End-to-end scenarios by keyboard alone: real key presses through the X server (xdotool's XTEST), the way a
# keyboard reaches the program, from the language dialog to the last page, in each language. Every page is
# saved with its focus for a person to look at (wizard/keyboard_<language>/).
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_keyboard.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# keys KEY...: presses the keys one after the other on the X server's keyboard (xdotool's names: Return,
# Tab, shift+Tab, space, Down, alt+a), letting the program take each before the next.
keys() {
  local key
  for key in "$@"; do
    xdotool key --clearmodifiers "$key" || fail "xdotool could not press $key"
    sleep 0.3
  done
}

# await_marks TEXT MARKS...: as expect_marks, once the program has taken the keys pressed before (a key
# through the X server is not waited for as a click is).
await_marks() {
  local waited=0
  until (expect_marks "$@") >/dev/null 2>&1; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 50 ] || expect_marks "$@"
  done
}

# The control of the page on show that has the focus, as the tree names it ("Button" "Next >").
focused() {
  local tree
  tree=$(wizard_tree)
  grep ' focused' <<<"$tree" | grep -v ' hidden' | sed -n 's/ id .*//; s/^ *//; p; q'
}

# expect_focus TEXT: the focused control's caption is TEXT (its focus is then drawn, see the shots).
expect_focus() {
  local waited=0
  until [[ $(focused) == *"\"$1\"" ]]; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 50 ] || fail "the focus is on $(focused), not on \"$1\":"$'\n'"$(wizard_tree)"
  done
}

# In the language dialog, Home and then Down until the list shows LANGUAGE (its own name), then Enter.
choose_language_by_keys() {
  local presses=0
  drive wait-window --class TSetupLanguageDialog --timeout 120 >/dev/null || fail "no language dialog"
  keys Home
  until grep -qF "shows \"$1\"" <<<"$(drive tree --class TSetupLanguageDialog | tr -d '\0')"; do
    keys Down
    presses=$((presses + 1))
    [ $presses -le 4 ] || fail "Down never chose $1:"$'\n'"$(drive tree --class TSetupLanguageDialog)"
  done
  screenshot "wizard/keyboard_$1/0_language" --class TSetupLanguageDialog
  keys Return
  drive wait-window --class TWizardForm --timeout 60 >/dev/null || fail "Enter in the language dialog opened no wizard"
}

# kb_shot NAME: the page as it stands, with its focus.
kb_shot() { screenshot "wizard/keyboard_$LANGUAGE_SHOWN/$1" --class TWizardForm; }

# The language file (sample/setup/FILE.lng) of a language the dialog names.
lng_file() {
  case $1 in
    English) echo English ;;
    Deutsch) echo German ;;
    *) echo Russian ;;
  esac
}

# expect_captions TEXT...: each TEXT is the caption of a button on show, mnemonic marker and all ("I &accept
# ..."): the driver's look-ups ignore the markers, so a lost one shows only here.
expect_captions() {
  local texts text
  texts=$(drive text --class TWizardForm --child Button | tr -d '\r')
  for text in "$@"; do
    grep -qxF -- "$text" <<<"$texts" || fail "no button reads \"$text\":"$'\n'"$texts"
  done
}

# install_by_keys LANGUAGE ACCEPT NEXT RUN [NEXT-KEY ACCEPT-KEY RUN-KEY]: a whole installation, Enter on each
# page, the licence accepted by Tab and Space; where the keyboard can type the mnemonics (the KEYs), Next is
# pressed by its mnemonic on the welcome page, the licence box ticked off and on by its own, and the finish
# page's box unticked by its own so that VORN does not start (by Space otherwise).
install_by_keys() {
  LANGUAGE_SHOWN=$1
  local accept=$2 next=$3 run=$4 next_key=${5:-} accept_key=${6:-} run_key=${7:-} lng
  lng=$(lng_file "$1")
  start_setup "$SETUP_EXE"
  choose_language_by_keys "$1"
  wait_page Welcome
  expect_focus "$next"
  expect_captions "$(lng_text "$lng" Common bNext)"
  kb_shot 1_welcome
  if [ -n "$next_key" ]; then keys "$next_key"; else keys Return; fi
  wait_page License
  expect_captions "$(lng_text "$lng" PageLicense L1)" "$(lng_text "$lng" Common bNext)"
  kb_shot 2_license
  # The viewer holds the focus and keeps Tab for itself; Tab leaves it for the box, Space ticks it.
  keys Tab
  expect_focus "$accept"
  keys space
  await_marks "$accept" checked
  kb_shot 2_license_accepted
  # What a screen reader is told: each control's name as it reads (no mnemonic markers), the page named by
  # the header's title and description. Wine's proxy calls every control's role "client"; the roles
  # (check box, push button) only Windows tells.
  local told
  told=$(drive accessible --class TWizardForm | tr -d '\r')
  printf '%s\n' "$told" >"$E2E_SCREENS/wizard/keyboard_$LANGUAGE_SHOWN/2_license_accessible.txt"
  # The page's name as the language file has it: its header's title and description.
  local page_name
  page_name="$(lng_text "$lng" PageLicense Title): $(lng_text "$lng" PageLicense Description)"
  for expected in "\"$accept\"" "\"$next\"" "\"$page_name\""; do
    grep -qF "$expected" <<<"$told" || fail "a screen reader is not told $expected:"$'\n'"$told"
  done
  if [ -n "$accept_key" ]; then
    keys "$accept_key"
    await_marks "$accept" '!checked'
    keys "$accept_key"
    await_marks "$accept" checked
  fi
  # Shift+Tab goes back into the viewer and Tab out of it again; Enter presses Next from anywhere.
  keys shift+Tab Tab
  expect_focus "$accept"
  keys Return
  local steps=0 page
  until [ "$(current_page)" = ReadyToInstall ]; do
    wait_page_change License
    page=$(current_page)
    kb_shot "3_$page"
    [ "$page" = ReadyToInstall ] && break
    keys Return
    steps=$((steps + 1))
    [ $steps -le 4 ] || fail "Enter never reached the summary:"$'\n'"$(wizard_tree)"
  done
  kb_shot 6_ready
  keys Return
  wait_page Finish
  expect_focus "$run"
  expect_captions "$(lng_text "$lng" PageFinish CB1)" "$(lng_text "$lng" Common bFinish)"
  kb_shot 8_finish
  if [ -n "$run_key" ]; then keys "$run_key"; else keys space; fi
  await_marks "$run" '!checked'
  keys Return
  wait_exit
  # Setup starts VORN before it ends: a VORN of the installed folder would be running now.
  local vorn
  ! vorn=$(own_process 'Program Files.VORN.VORN\.exe') || fail "VORN was started although unticked: process $vorn"
  settle
  expect_code "$EXIT_CODE" 0
  local family
  case $lng in
    English) family=EN ;;
    German) family=DE ;;
    *) family=RU ;;
  esac
  SETUP_LANGUAGE=$lng LANGUAGE_FAMILY=$family check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
}

# wait_page_change FROM: until the page on show is another than FROM.
wait_page_change() {
  local waited=0
  while [ "$(current_page)" = "$1" ] || [ -z "$(current_page)" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 150 ] || fail "Enter did not leave $1"
  done
}

# uninstall_by_keys LANGUAGE FIRST-BOX UNINSTALL: the options page's focus starts on its first box (Space
# ticks it, it does not uninstall), Tab and Space tick the second, Enter uninstalls, Enter closes.
uninstall_by_keys() {
  LANGUAGE_SHOWN=$1
  local first=$2 second=$3
  mkdir -p "$kDefaultFolder/!Backup"
  echo zip >"$kDefaultFolder/!Backup/old.zip"
  start_setup "$kDefaultFolder/Uninstall.exe"
  choose_language_by_keys "$1"
  wait_page UninstallParams
  expect_focus "$first"
  local lng
  lng=$(lng_file "$1")
  expect_captions "$(lng_text "$lng" PageUninstallParams CB1)" "$(lng_text "$lng" PageUninstallParams CB2)" \
    "$(lng_text "$lng" Common bUninstall)"
  kb_shot 9_uninstall_options
  keys space
  await_marks "$first" checked
  [ "$(current_page)" = UninstallParams ] || fail "Space on arrival started the uninstallation"
  keys Tab
  expect_focus "$second"
  keys shift+Tab
  expect_focus "$first"
  kb_shot 9_uninstall_options_ticked
  keys Return
  wait_page UninstallFinish
  kb_shot 11_uninstall_finish
  keys Return
  wait_setup
  expect_code "$EXIT_CODE" 0
  [ ! -e "$kDefaultFolder/!Backup" ] || fail "the ticked box did not remove the backups"
  [ ! -e "$kDefaultFolder/VORN.exe" ] || fail "VORN.exe is still there"
}

scenario_KeyboardInstallAndUninstallEnglish() {
  install_by_keys English "I accept the terms of the License Agreement" "Next >" "Run VORN now" alt+n alt+a alt+r
  uninstall_by_keys English "Remove the backups of earlier versions" \
    "Remove the settings, playlists and media library of all users"
  echo "ok: installed and uninstalled in English by keys alone"
}

scenario_KeyboardInstallAndUninstallGerman() {
  install_by_keys Deutsch "Ich akzeptiere die Bedingungen der Lizenzvereinbarung" "Weiter >" "VORN jetzt starten" \
    alt+w alt+a alt+s
  uninstall_by_keys Deutsch "Die Sicherungen früherer Versionen entfernen" \
    "Die Einstellungen, Wiedergabelisten und Medienbibliotheken aller Benutzer entfernen"
  echo "ok: installed and uninstalled in German by keys alone"
}

scenario_KeyboardInstallAndUninstallRussian() {
  # Alt with a Cyrillic letter needs a Russian keyboard layout, which the test's X server does not have.
  install_by_keys Русский "Я принимаю условия лицензионного соглашения" "Далее >" "Запустить VORN"
  uninstall_by_keys Русский "Удалить резервные копии прежних версий" \
    "Удалить настройки, плейлисты и медиатеку всех пользователей"
  echo "ok: installed and uninstalled in Russian by keys alone"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
