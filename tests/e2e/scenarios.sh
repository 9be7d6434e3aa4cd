#!/usr/bin/env bash
# End-to-end scenarios: Setup.exe and its uninstaller run as a user would run them, one function each.
# Usage (ctest does it for every function named scenario_*; tests/e2e/CMakeLists.txt reads the names here):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios.sh SCENARIO
# Each runs in a prefix and on a display of its own; lib.sh has the helpers.
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

scenario_SilentInstallToDefaultFolder() {
  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: /AUTO /SILENT installed into C:\Program Files\VORN, with its uninstaller, entry and VORN.ini"
}

scenario_SilentInstallToChosenFolder() {
  # The folder exactly as a user types it, quotes and all: the driver passes the command line unchanged.
  start_command "\"$(win_path "$SETUP_EXE")\" /AUTO=\"C:\\Apps X\\VORN\" /SILENT"
  wait_exit
  settle
  expect_code "$EXIT_CODE" 0
  check_installed "$prefix/drive_c/Apps X/VORN" 'C:\Apps X\VORN'
  [ ! -e "$kDefaultFolder" ] || fail "something was put into C:\Program Files\VORN"
  echo "ok: /AUTO=\"C:\\Apps X\\VORN\" /SILENT installed there"
}

scenario_SilentInstallQuotedWhole() {
  # Launchers that quote each argument (an argument list handed to Python's subprocess or .NET's
  # ArgumentList, many deployment agents) quote a switch together with its value.
  start_command "\"$(win_path "$SETUP_EXE")\" \"/AUTO=C:\\Apps X\\VORN\" /SILENT"
  wait_exit
  settle
  expect_code "$EXIT_CODE" 0
  check_installed "$prefix/drive_c/Apps X/VORN" 'C:\Apps X\VORN'
  [ ! -e "$kDefaultFolder" ] || fail "something was put into C:\Program Files\VORN"
  # A deployment tool removes it with the entry's quiet command line, which the uninstaller relaunches
  # from its temporary copy with the folder in PATH.
  local quiet
  quiet=$(reg_values "$kUninstallKey" | sed -n 's/^QuietUninstallString=//p')
  start_command "$quiet"
  wait_exit
  settle
  expect_code "$EXIT_CODE" 0
  check_no_uninstall_entry
  [ ! -e "$prefix/drive_c/Apps X/VORN/VORN.exe" ] && [ ! -e "$prefix/drive_c/Apps X/VORN/Uninstall.exe" ] ||
    fail "left in C:\Apps X\VORN: $(ls "$prefix/drive_c/Apps X/VORN")"
  echo "ok: \"/AUTO=C:\\Apps X\\VORN\" /SILENT installed there; $quiet removed it"
}

scenario_SilentPortableInstall() {
  install_silently '/AUTO=C:\Portable\VORN' /PORTABLE /SILENT
  local dest="$prefix/drive_c/Portable/VORN"
  check_files "$dest"
  check_uninstall_data "$dest"
  check_config "$dest" 0
  check_no_uninstall_entry
  echo "ok: /AUTO=C:\Portable\VORN /PORTABLE /SILENT: UserMode=0, an uninstaller but no uninstall entry"
}

scenario_SignedReleaseWritesASignedUninstaller() {
  # A release signed with a throw-away certificate: Setup.exe and the small Uninstall.exe it writes (itself
  # without the product package) both verify, and the uninstaller still does its work.
  local signing=$prefix/.signing setup=$prefix/drive_c/Signed/Setup.exe
  mkdir -p "$signing" "$(dirname "$setup")"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$signing/key.pem" -out "$signing/cert.pem" -days 2 \
    -subj "/CN=VORN Test Signing" -addext extendedKeyUsage=codeSigning >/dev/null 2>&1 || fail "openssl failed"
  "$VORNPACK" --key "$PACKAGE_KEY" release --stub "$SETUP_STUB" --setup "$SETUP_PKG" --product "$PRODUCT_PKG" \
    -o "$setup" --sign "$signing/cert.pem" "$signing/key.pem" >/dev/null || fail "the signed release failed"
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$setup" >"$signing/setup.txt" 2>&1 ||
    fail "Setup.exe does not verify: $(cat "$signing/setup.txt")"
  run_silent 0 "$setup" /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$kDefaultFolder/Uninstall.exe" >"$signing/uninstall.txt" 2>&1 ||
    fail "the installed Uninstall.exe does not verify: $(cat "$signing/uninstall.txt")"
  local size
  size=$(stat -c %s "$kDefaultFolder/Uninstall.exe")
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  check_no_uninstall_entry
  echo "ok: the signed Setup.exe wrote a signed Uninstall.exe of $size bytes, which uninstalled"
}

scenario_InstallClosesRunningProduct() {
  # A running VORN.exe that differs from the packaged one: had it still held its file when the files were
  # unpacked, the old one would have been renamed to VORN.exe.bak or the run would have asked what to do.
  mkdir -p "$kDefaultFolder"
  { cat "$VORN_EXE" && echo "an older build"; } >"$kDefaultFolder/VORN.exe"
  drv run "$(command_line "$kDefaultFolder/VORN.exe")" --wait-window TVORNMainForm --timeout 60 >/dev/null ||
    fail "VORN.exe shows no window"
  # A VORN.exe that still ran would keep the prefix busy: the run would not settle.
  install_silently /AUTO /SILENT
  [ ! -e "$kDefaultFolder/VORN.exe.bak" ] || fail "VORN.exe was still in use when it was replaced"
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: the running VORN.exe was closed, then replaced"
}

scenario_InstallTwiceUpdates() {
  # The second run finds an updatable copy: it carries the copy's integration choices over, and the
  # configuration gets a new ID.
  install_silently /AUTO /SILENT
  check_config "$kDefaultFolder" 1
  local first_id
  first_id=$(ini_value "$CONFIG" System ID)
  printf '[Integration]\r\nShortcutDesktop=0\r\n%s\r\n' "$(sed 's/$/\r/' <<<"$CONFIG")" |
    iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe' && cat; } >"$kDefaultFolder/VORN.ini"
  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  [ "$(ini_value "$CONFIG" System ID)" != "$first_id" ] || fail "the update kept the ID $first_id"
  [ "$(ini_value "$CONFIG" Integration ShortcutDesktop)" = 0 ] &&
    [ "$(ini_value "$UNINSTALL_INI" Integration ShortcutDesktop)" = 0 ] ||
    fail "the integration choices were not carried over:"$'\n'"$CONFIG"$'\n'"$UNINSTALL_INI"
  echo "ok: installed twice; the update kept the integration choices and wrote a new ID"
}

scenario_SilentUninstall() {
  install_silently /AUTO /SILENT
  # User data that an unattended uninstallation keeps: the profile beside the program and the users' own
  # profiles. It removes the backups.
  local appdata copy left
  appdata=$(find "$prefix/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
    head -n 1)
  [ -n "$appdata" ] || fail "no user's application-data folder in the prefix"
  mkdir -p "$kDefaultFolder/Profile" "$appdata/VORN" "$kDefaultFolder/!Backup"
  echo "[Player]" >"$kDefaultFolder/Profile/VORN.ini"
  echo "[Player]" >"$appdata/VORN/VORN.ini"
  echo "zip" >"$kDefaultFolder/!Backup/VORN-5.40.zip"
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  copy=$(find "$prefix/drive_c/users" -path "*/Temp/Vorn*/Uninstall.exe" | head -n 1)
  [ -n "$copy" ] || fail "the uninstaller did not run from a copy in a private temporary folder"
  left=$(cd "$kDefaultFolder" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
  # VORN.ini is written after the files are listed, so it stays with the user's data.
  [ "$left" = "Profile Profile/VORN.ini VORN.ini " ] || fail "left in the program folder: $left"
  [ -f "$appdata/VORN/VORN.ini" ] || fail "the user's profile was deleted"
  check_no_uninstall_entry
  # Starting Wine again is the restart that deletes the temporary copies.
  [ ! -e "$(dirname "$copy")" ] || fail "the temporary copy is still there after a restart"
  echo "ok: uninstalled from ${copy#"$prefix/"}: program files, backups and entry gone, user data kept"
}

# A Setup.exe whose package PACKAGE has a damaged checksum stops at once with the "Setup" box.
expect_corrupted_package() {
  corrupt_copy "$SETUP_EXE" "$prefix/drive_c/Setup.exe" "$1" $kChecksumOffset
  expect_box 1 "Package was corrupted" "Exception class: ESetupPackageReadError" "Call stack:" -- \
    "$prefix/drive_c/Setup.exe" /AUTO /SILENT
}

scenario_CorruptedSetupPackage() { expect_corrupted_package "$SETUP_PKG"; }

# The product package is read while the program starts up and closes the product, and verified before
# anything on disk changes: a corrupted one fails the run (exit code 4) and an installed copy stays exactly
# as it was (nothing backed up, deleted or written).
scenario_CorruptedProductPackage() {
  install_silently /AUTO /SILENT
  local before
  before=$(find "$kDefaultFolder" -printf '%P %s %T@\n' | sort)
  corrupt_copy "$SETUP_EXE" "$prefix/drive_c/Setup.exe" "$PRODUCT_PKG" $kChecksumOffset
  expect_box 4 "Package was corrupted" "Exception class: ESetupPackageReadError" -- \
    "$prefix/drive_c/Setup.exe" /AUTO /SILENT
  [ "$(find "$kDefaultFolder" -printf '%P %s %T@\n' | sort)" = "$before" ] || fail "the installed copy changed"
  check_files "$kDefaultFolder"
  echo "ok: nothing was changed"
}

scenario_CorruptedUninstallData() {
  install_silently /AUTO /SILENT
  local dat=$kDefaultFolder/Uninstall.dat
  corrupt_copy "$dat" "$dat.new" "" $kChecksumOffset
  mv "$dat.new" "$dat"
  expect_box 1 "Package was corrupted" -- "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  check_files "$kDefaultFolder"
  check_config "$kDefaultFolder" 1
  check_uninstall_entry 'C:\Program Files\VORN'
  echo "ok: nothing was removed"
}

scenario_MissingInstallScript() {
  expect_box 1 'Cannot locate "Install.xml" file in setup archive' "EInstallerInstallError" -- \
    "$SETUP_WITHOUT_SCRIPT_EXE" /AUTO /SILENT
}

scenario_MissingEnglishLanguage() {
  expect_box 1 'Cannot locate "English.lng" file in setup archive' -- "$SETUP_WITHOUT_ENGLISH_EXE" /AUTO /SILENT
}

scenario_UpdateWithoutInstalledCopy() {
  expect_box 1 "Cannot install update on v0.00" "Exception class: EInstallerUpdateError" -- "$SETUP_EXE" /AUTO /UPDATE
}

scenario_UninstallerRelaunchesFromTemp() {
  # The installed uninstaller shows no window of its own: it starts a copy from a new private temporary
  # folder with PATH naming its own folder, waits for it and ends with the copy's result. Without a valid
  # PATH the copy, running from the temporary folder, would end in "Cannot start the Uninstaller" instead
  # of reaching its wizard.
  local folder="$prefix/drive_c/Program Files/VORN" copy
  mkdir -p "$folder"
  cp "$SETUP_EXE" "$folder/Uninstall.exe"
  cp "$UNINSTALL_DAT" "$folder/Uninstall.dat"
  # A VORN that does not answer holds the copy at its first step, so that its window is seen before it closes.
  freeze_vorn
  start_setup "$folder/Uninstall.exe" /AUTO
  # The copy is the first process's child: its wizard counts as the started program's. It removes the
  # two files it lists and closes by itself.
  drive wait-window --class TWizardForm --timeout 120 >/dev/null || fail "the copy showed no wizard"
  thaw_vorn
  wait_exit
  expect_code "$EXIT_CODE" 0
  timeout 60 wineserver -w || fail "processes of the prefix still run"
  copy=$(find "$prefix/drive_c/users" -path "*/Temp/Vorn*/Uninstall.exe" | head -n 1)
  [ -n "$copy" ] || fail "no copy of the uninstaller in a private temporary folder"
  [ -f "$(dirname "$copy")/Uninstall.dat" ] || fail "the copy has no Uninstall.dat beside it"
  [ ! -e "$(dirname "$copy")/Uninstall.result" ] || fail "the copy's result was left behind"
  echo "ok: the uninstaller ran its copy from ${copy#"$prefix/"} and ended with the copy's code 0"
}

scenario_LanguageDialogAnswered() {
  local text
  start_setup "$SETUP_EXE"
  drive wait-window --class TSetupLanguageDialog --timeout 120 >/dev/null || fail "no language dialog"
  screenshot language_dialog --class TSetupLanguageDialog
  drive select --class TSetupLanguageDialog --child ComboBoxEx32 --item Deutsch || fail "no entry Deutsch"
  answer_language_dialog
  # The wizard speaks the chosen language.
  drive wait-window --class TWizardForm --timeout 60 >/dev/null || fail "no wizard"
  grep -qF '"Weiter >"' <<<"$(drive tree --class TWizardForm)" || fail "the wizard is not in German: $(drive tree --class TWizardForm)"
  # Its question too: "Abbrechen" keeps it open, OK closes it before any work.
  drive close --class TWizardForm
  text=$(drive answer --caption "VORN Setup" --button Abbrechen --print-text --timeout 30) || fail "no German question"
  expect_text "$text" "Möchten Sie das VORN Setup wirklich abbrechen?"
  drive wait-window --class TWizardForm --timeout 1 >/dev/null || fail "Abbrechen closed the wizard"
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask again"
  wait_setup
  expect_code "$EXIT_CODE" 2
  echo "ok: language dialog answered (screenshot $E2E_SCREENS/language_dialog.png), a German wizard; closed before the work: exit code 2"
}

scenario_LanguageDialogSkippedWithAuto() {
  # The dialog is modal: had it been shown, the wizard would never have appeared unanswered. A VORN that
  # does not answer holds the run at its first step, so that the window is seen before it closes (from the
  # default folder: a running VORN's folder is where /AUTO installs).
  freeze_vorn "$kDefaultFolder"
  start_setup "$SETUP_EXE" /AUTO
  drive wait-window --class TWizardForm --timeout 120 >/dev/null || fail "no wizard"
  thaw_vorn
  wait_setup
  expect_code "$EXIT_CODE" 0
  echo "ok: no language dialog with /AUTO, the wizard installed and closed, exit code 0"
}

scenario_SilentFailureNeedsNobody() {
  # An unattended run that fails shows its box to whoever may be watching, closes it by itself and ends with
  # its exit code; the reason is on the standard error of the script that started it.
  local started code=0 took
  started=$(date +%s)
  timeout 90 wine "$SETUP_EXE" /AUTO /UPDATE /SILENT >/dev/null 2>"$prefix/.stderr" || code=$?
  took=$(($(date +%s) - started))
  expect_code "$code" 1
  grep -qF "Cannot install update on v0.00" "$prefix/.stderr" ||
    fail "the reason is not on the standard error: $(cat "$prefix/.stderr")"
  [ "$took" -ge 20 ] || fail "the box closed after $took s, before anyone could read it"
  settle
  echo "ok: unanswered, the box closed by itself after $took s; exit code 1; the reason on the standard error"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
