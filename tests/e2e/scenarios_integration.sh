#!/usr/bin/env bash
# End-to-end scenarios of the Windows integration: the shortcuts and the registration that an installation
# leaves (Elevator.exe's file types, ProgIDs, context-menu verb and default-programs entry) and that the
# uninstallation takes away again, read back with tools that share no code with Setup.exe: `wine reg` and
# lnk_target.py, a reader of the shell-link format.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_integration.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

kLinkReader=$(dirname "$0")/lnk_target.py
readonly kLinkReader
# Where Wine's shell keeps the all-users desktop and Start menu ($DESKTOP and $STARTMENU of the script).
readonly kDesktop="$prefix/drive_c/users/Public/Desktop"
readonly kPrograms="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
readonly kClasses='HKLM\Software\Classes'
readonly kAppPath='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\VORN.exe'
readonly kVornTypes=(.vrn .vrna .mka)

# Every shell link of the prefix's drive C, relative to it, sorted.
links() { (cd "$prefix/drive_c" && find . -iname '*.lnk' | sed 's|^\./||' | LC_ALL=C sort); }

# What the integration may touch in the registry, as `reg export` writes it: the classes (file types,
# ProgIDs, verbs), App Paths, the default-programs list and the product's own key. A key that does not
# exist shows as such; an export that fails or lacks the key fails the scenario (two failed exports would
# compare equal). Run it as VAR=$(registry_state): a failure inside <(...) would go unnoticed.
registry_state() {
  local key out=$prefix/.export.reg query body
  for key in "$kClasses" 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths' \
    'HKLM\Software\RegisteredApplications' 'HKLM\Software\VORN'; do
    echo "== $key"
    if ! query=$(wine reg query "$key" 2>&1); then
      grep -qi "unable to find" <<<"$query" || fail "cannot read $key: $query"
      echo "(no such key)"
      continue
    fi
    rm -f "$out"
    wine reg export "$key" "$(win_path "$out")" /y >/dev/null 2>&1 || fail "cannot export $key"
    body=$(iconv -f UTF-16LE -t UTF-8 "$out" | tr -d '\r' | sed '/^Windows Registry Editor/d; /^$/d') ||
      fail "cannot read the export of $key"
    grep -qixF "[${key/HKLM/HKEY_LOCAL_MACHINE}]" <<<"$body" || fail "the export of $key holds no such key:"$'\n'"$body"
    echo "$body"
  done
}

# reg_default KEY: the key's default value, empty when it has none (fails when the key does not exist).
reg_default() { reg_values "$1" | sed -n "s/^(Default)=//p"; }

# expect_link LINK TARGET: LINK (below drive C) is a shell link to TARGET (a Windows path).
expect_link() {
  local target
  target=$(python3 "$kLinkReader" "$prefix/drive_c/$1") || fail "$1 is no readable shell link"
  [ "${target,,}" = "${2,,}" ] || fail "$1 points at $target, expected $2"
}

reg_add() { wine reg add "$@" /f >/dev/null 2>&1 || fail "cannot add $1"; }

# Another player that registered .mka and a type of its own before VORN came.
register_other_player() {
  reg_add "$kClasses\\.mka" /ve /d OtherPlayer.mka
  reg_add "$kClasses\\.mka\\OpenWithProgids" /v OtherPlayer.mka /t REG_NONE
  reg_add "$kClasses\\.opl" /ve /d OtherPlayer.opl
  reg_add "$kClasses\\OtherPlayer.mka\\shell\\open\\command" /ve /d 'other.exe "%1"'
  reg_add "$kClasses\\SystemFileAssociations\\.mka\\shell\\Other.Enqueue" /ve /d Enqueue
  reg_add 'HKLM\Software\RegisteredApplications' /v OtherPlayer /d 'Software\Other\Capabilities'
}

# check_integration MKA: the registration of an installation in C:\Program Files\VORN; MKA is the ProgID
# that .mka opens with (another player's that was there first stays).
check_integration() {
  local exe='C:\Program Files\VORN\VORN.exe' type open
  open="\"$exe\" \"%1\""
  [ "$(reg_default "$kAppPath")" = "$exe" ] || fail "App Paths: $(reg_values "$kAppPath")"
  [ "$(reg_values 'HKLM\Software\RegisteredApplications' | grep '^VORN=')" = \
    'VORN=Software\VORN\Capabilities' ] || fail "VORN is not among the registered applications"
  for type in "${kVornTypes[@]}"; do
    [ "$(reg_default "$kClasses\\VORN$type\\shell\\open\\command")" = "$open" ] || fail "no ProgID VORN$type"
    reg_values "$kClasses\\$type\\OpenWithProgids" | grep -q "^VORN$type=" || fail "VORN is not offered for $type"
    [ "$(reg_default "$kClasses\\SystemFileAssociations\\$type\\shell\\VORN.Play")" = "Play with VORN" ] &&
      [ "$(reg_default "$kClasses\\SystemFileAssociations\\$type\\shell\\VORN.Play\\command")" = "$open" ] ||
      fail "no context-menu verb for $type"
  done
  [ "$(reg_default "$kClasses\\.vrn")" = VORN.vrn ] && [ "$(reg_default "$kClasses\\.vrna")" = VORN.vrna ] ||
    fail ".vrn and .vrna do not open in VORN"
  [ "$(reg_default "$kClasses\\.mka")" = "$1" ] || fail ".mka opens with $(reg_default "$kClasses\\.mka"), not $1"
}

# integrate_and_remove LINK=TARGET...: with another player registered first, a silent installation makes
# exactly these links (below the all-users desktop or Start menu programs, each to a file of the program
# folder) and VORN's registration; the silent uninstallation takes all of it away and nothing else.
integrate_and_remove() {
  register_other_player
  local registry_before links_before made expected="" entry
  registry_before=$(registry_state)
  links_before=$(links)

  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  for entry in "$@"; do expected+="${entry%%=*}"$'\n'; done
  made=$(comm -13 <(echo "$links_before") <(links))
  [ "$made" = "$(LC_ALL=C sort <<<"${expected%$'\n'}")" ] || fail "the installation made these links:"$'\n'"$made"
  for entry in "$@"; do expect_link "${entry%%=*}" "C:\\Program Files\\VORN\\${entry#*=}"; done
  check_integration OtherPlayer.mka
  echo "ok: installed with $# links and VORN's file types, verbs and default-programs entry"

  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  [ "$(links)" = "$links_before" ] || fail "links left after uninstalling:"$'\n'"$(comm -13 <(echo "$links_before") <(links))"
  [ ! -e "$kPrograms/VORN" ] || fail "the Start menu folder VORN is still there"
  local registry_after
  registry_after=$(registry_state)
  diff -u <(echo "$registry_before") <(echo "$registry_after") >&2 || fail "the registry differs from before the installation"
  echo "ok: uninstalled; links and registration gone, the other player's .mka and .opl as they were"
}

readonly kDesktopLinks=${kDesktop#"$prefix/drive_c/"}
readonly kMenuLinks=${kPrograms#"$prefix/drive_c/"}/VORN

# Wine's prefix says Windows 7, which links every entry of the script.
scenario_InstallIntegratesAndUninstallRemovesIt() {
  integrate_and_remove "$kDesktopLinks/VORN.lnk=VORN.exe" "$kMenuLinks/VORN.lnk=VORN.exe" \
    "$kMenuLinks/Readme.lnk=Readme.txt" "$kMenuLinks/Uninstall VORN.lnk=Uninstall.exe"
}

# Windows 10 links programs only: the readme entry gets none.
scenario_InstallOnWindows10LinksProgramsOnly() {
  wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1 || fail "cannot make the prefix Windows 10"
  [[ $(wine cmd /c ver | tr -d '\r') == *" 10.0."* ]] || fail "the prefix is not Windows 10: $(wine cmd /c ver)"
  integrate_and_remove "$kDesktopLinks/VORN.lnk=VORN.exe" "$kMenuLinks/VORN.lnk=VORN.exe" \
    "$kMenuLinks/Uninstall VORN.lnk=Uninstall.exe"
}

# A run that must not touch Windows: no link, no registration; the registration program was there to run.
expect_no_integration() {
  local folder=$1 registry_before=$2 links_before=$3
  [ -f "$folder/Elevator.exe" ] || fail "Elevator.exe was not installed"
  [ "$(links)" = "$links_before" ] || fail "links were made:"$'\n'"$(comm -13 <(echo "$links_before") <(links))"
  local registry_after
  registry_after=$(registry_state)
  diff -u <(echo "$registry_before") <(echo "$registry_after") >&2 || fail "the registry was changed"
}

scenario_PortableInstallLeavesWindowsAlone() {
  local registry_before links_before
  registry_before=$(registry_state)
  links_before=$(links)
  install_silently '/AUTO=C:\Portable\VORN' /PORTABLE /SILENT
  check_config "$prefix/drive_c/Portable/VORN" 0
  expect_no_integration "$prefix/drive_c/Portable/VORN" "$registry_before" "$links_before"
  echo "ok: a portable installation made no link and registered nothing"
}

scenario_UpdateKeepsTheIntegrationAsItIs() {
  install_silently /AUTO /SILENT
  check_integration VORN.mka
  # What the user changed since: one link deleted, VORN taken out of App Paths. An update leaves both so.
  rm "$kDesktop/VORN.lnk"
  wine reg delete "$kAppPath" /f >/dev/null 2>&1 || fail "cannot delete $kAppPath"
  local registry_before links_before
  registry_before=$(registry_state)
  links_before=$(links)
  install_silently /AUTO /SILENT
  check_config "$kDefaultFolder" 1
  expect_no_integration "$kDefaultFolder" "$registry_before" "$links_before"
  echo "ok: the update made no link and ran no registration"
}

# The integration page's choices reach the run: without the desktop link and the context menu, the installation
# makes the Start menu's links only and registers VORN's file types without its verbs.
scenario_IntegrationPageChoicesReachTheRun() {
  local links_before made
  links_before=$(links)
  to_setup_page
  click "Next >"
  wait_page Integration
  click "Create a shortcut on the desktop"
  click "Add VORN commands to the context menu of files and folders"
  expect_marks "Create a shortcut on the desktop" '!checked'
  expect_marks "Create a shortcut in the Start menu" checked
  click "Next >"
  wait_page ReadyToInstall
  click "< Back"
  wait_page Integration
  expect_marks "Create a shortcut on the desktop" '!checked'
  expect_marks "Add VORN commands to the context menu of files and folders" '!checked'
  click "Next >"
  wait_page ReadyToInstall
  install_from_summary
  made=$(comm -13 <(echo "$links_before") <(links))
  [ "$made" = "$(printf '%s\n' "$kMenuLinks/Readme.lnk" "$kMenuLinks/Uninstall VORN.lnk" "$kMenuLinks/VORN.lnk" | LC_ALL=C sort)" ] ||
    fail "the installation made these links:"$'\n'"$made"
  [ "$(reg_default "$kAppPath")" = 'C:\Program Files\VORN\VORN.exe' ] || fail "VORN was not integrated: $(reg_values "$kAppPath")"
  [ "$(reg_default "$kClasses\\.vrn")" = VORN.vrn ] || fail ".vrn does not open in VORN"
  ! reg_values "$kClasses\\SystemFileAssociations\\.vrn\\shell\\VORN.Play" >/dev/null 2>&1 ||
    fail "the context menu was registered although unticked"
  # The page's keys reach VORN.ini in their order, CB1 to CB5, whatever order the page shows them in.
  local keys
  keys=$(ini_section "$(utf16_text "$kDefaultFolder/VORN.ini")" Integration | sed 's/=.*//' | tr '\n' ' ')
  [ "$keys" = "ShortcutDesktop ShortcutStartMenu AssociateWithFiles IntegrateToWindows RegisterContextMenu " ] ||
    fail "VORN.ini's integration keys come in this order: $keys"
  echo "ok: no desktop link and no context menu as chosen; the Start menu links and the file types made"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
