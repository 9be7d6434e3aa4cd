#!/usr/bin/env bash
# End-to-end scenarios of a bad day: files in use, a full disk, a killed installer or uninstaller, damaged
# or hostile files. Each ends with nothing of the user's data lost and a rerun of the same command that
# succeeds (or, for what cannot start, nothing changed).
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_faults.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

scenario_SilentInstallGivesUpOnAHeldFile() {
  install_silently /AUTO /SILENT
  local held="$kDefaultFolder/History.txt"
  printf 'changed by the user' >"$held"
  hold "$held"
  local started=$SECONDS text took
  start_setup "$SETUP_EXE" /AUTO /SILENT /NOBACKUP
  text=$(answer_setup_box)
  took=$((SECONDS - started))
  wait_exit
  expect_code "$EXIT_CODE" 4
  # Unattended, a file in use is tried again for at most 10 s (SilentInUseWait), then given up (this one,
  # shared with nobody, cannot even be compared and fails at once); the rest of the run takes a few
  # seconds, allowed 30 on a loaded machine.
  [ "$took" -le 40 ] || fail "the box came ${took}s after the start, not within 10 s of retries and 30 s of other work"
  expect_text "$text" 'C:\Program Files\VORN\History.txt' "Cannot open file" "TSetupActionExtract"
  release
  settle
  [ "$(cat "$held")" = "changed by the user" ] || fail "the held file was changed"

  install_silently /AUTO /SILENT /NOBACKUP
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  echo "ok: a held file: no question, the box after ${took}s naming the file, exit code 4; the rerun succeeded"
}

scenario_UninstallerReportsADeadCopy() {
  install_silently /AUTO /SILENT
  start_setup "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  # The copy closes running programs first (a pause of two seconds): it is killed there.
  local pid="" waited=0
  until [ -n "$pid" ]; do
    pid=$(own_process 'Temp.Vorn[^ ]*.Uninstall\.exe') || true
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -lt 400 ] || fail "the uninstaller's copy never started"
  done
  kill -9 "$pid"
  wait_exit
  expect_code "$EXIT_CODE" 4
  settle

  # The program is still there: its own uninstaller runs again and succeeds.
  [ -f "$kDefaultFolder/Uninstall.exe" ] || fail "the killed copy took Uninstall.exe with it"
  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  [ ! -e "$kDefaultFolder/VORN.exe" ] && [ ! -e "$kDefaultFolder/Uninstall.exe" ] ||
    fail "left in the program folder: $(ls "$kDefaultFolder")"
  check_no_uninstall_entry
  echo "ok: a killed copy made the uninstaller end with 4; the rerun uninstalled with 0"
}

# The user's own data beside the installed program: a plug-in of the user's, which updates keep.
put_user_data() {
  mkdir -p "$1/Plugins/Mine"
  printf 'my plug-in' >"$1/Plugins/Mine/mine.dll"
}

check_user_data() {
  [ "$(cat "$1/Plugins/Mine/mine.dll" 2>/dev/null)" = "my plug-in" ] || fail "the user's plug-in was lost"
}

scenario_DiskFullDuringExtraction() {
  # The drive is nearly full of the user's own files before the first installation: it has room for the
  # product's files, which the check before the work counts, but not for the uninstaller as well.
  small_drive 16
  local dest=$SMALL_DRIVE/VORN text
  mkdir -p "$SMALL_DRIVE/Music"
  printf 'my song' >"$SMALL_DRIVE/Music/song.vrn"
  fill_drive $(($(product_bytes) / 1024 + 64))
  local filled
  filled=$(md5sum <"$FILLER")
  start_setup "$SETUP_EXE" '/AUTO=E:\VORN' /SILENT
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" "TSetupActionExtract"
  expect_disk_full "$text"
  settle
  [ "$(cat "$SMALL_DRIVE/Music/song.vrn")" = "my song" ] && [ "$(md5sum <"$FILLER")" = "$filled" ] ||
    fail "the user's files on the drive changed"
  # The fresh installation undid itself: not even its folder is left.
  [ ! -e "$dest" ] || fail "a failed fresh installation left its folder: $(ls -R "$dest")"

  rm "$FILLER"
  install_silently '/AUTO=E:\VORN' /SILENT
  check_files "$dest"
  check_uninstall_data "$dest"
  echo "ok: a full disk while unpacking: exit code 4 with the system's reason, the user's files kept; the rerun succeeded"
}

scenario_NoRoomForTheBackupChangesNothing() {
  small_drive 16
  local dest=$SMALL_DRIVE/VORN text
  install_silently '/AUTO=E:\VORN' /SILENT
  put_user_data "$dest"
  fill_drive 64  # no room for the archive of the installed copy
  start_setup "$SETUP_EXE" '/AUTO=E:\VORN' /SILENT
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'There is not enough space on the disk E:\ to install VORN: ' ' MB are needed, 0.0 MB are free.'
  # The drive the user chose is too small: told plainly, not as a fault with its class and stack.
  ! grep -qE "Exception class|TSetupActionPrepare|-----" <<<"$text" || fail "the refusal reads as a fault: $text"
  settle
  [ ! -e "$dest/!Backup" ] || fail "the refused run began a backup"
  check_files "$dest"
  check_user_data "$dest"

  rm "$FILLER"
  install_silently '/AUTO=E:\VORN' /SILENT
  check_files "$dest"
  check_user_data "$dest"
  local archive
  archive=$(find "$dest/!Backup" -iname '*.zip' | head -n 1)
  [ -n "$archive" ] && unzip -tq "$archive" >/dev/null || fail "the rerun wrote no sound archive"
  # Read whole first: grep -q ending early would break the pipe, which pipefail counts as a failure.
  local names
  names=$(unzip -l "$archive")
  grep -qF 'Program/History.txt' <<<"$names" || fail "the archive lacks the old files: $names"
  echo "ok: no room for the backup: exit code 4 naming the room needed and free, nothing changed; the rerun backed up and installed"
}

scenario_KilledUninstallerRunsAgain() {
  install_silently /AUTO /SILENT
  # Many old archives make the deletion take long enough to be interrupted half-way.
  local backup=$kDefaultFolder/!Backup i
  for i in $(seq 1 40); do
    mkdir -p "$backup/old $i"
    (cd "$backup/old $i" && seq -f 'part%g.bin' 1 100 | xargs touch)
  done
  local before
  before=$(find "$backup" -type f | wc -l)
  start_setup "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  local waited=0 pid=""
  until pid=$(own_process 'Temp.Vorn[^ ]*.Uninstall\.exe') && [ "$(find "$backup" -type f 2>/dev/null | wc -l)" -lt "$before" ]; do
    sleep 0.01
    waited=$((waited + 1))
    [ $waited -lt 3000 ] || fail "the uninstaller never started deleting the archives"
  done
  kill -9 "$pid"
  wait_exit
  expect_code "$EXIT_CODE" 4
  settle
  [ -f "$kDefaultFolder/Uninstall.exe" ] && [ -f "$kDefaultFolder/Uninstall.dat" ] ||
    fail "the killed uninstallation took its own uninstaller: $(ls "$kDefaultFolder")"
  [ "$(find "$backup" -type f 2>/dev/null | wc -l)" -gt 0 ] || fail "the kill came too late: nothing was left"

  run_silent 0 "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  # VORN.ini is the user's configuration, which an unattended uninstallation keeps.
  local left
  left=$(cd "$kDefaultFolder" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
  [ "$left" = "VORN.ini " ] || fail "left in the program folder: $left"
  check_no_uninstall_entry
  echo "ok: an uninstallation killed while deleting ended with 4; the uninstaller left in place finished the work"
}

scenario_MissingUninstallData() {
  install_silently /AUTO /SILENT
  check_uninstall_entry 'C:\Program Files\VORN'
  local entry
  entry=$(reg_values "$kUninstallKey")
  rm "$kDefaultFolder/Uninstall.dat"
  expect_box 1 'Uninstall.dat' -- "$kDefaultFolder/Uninstall.exe" /AUTO /SILENT
  check_files "$kDefaultFolder"
  [ "$(reg_values "$kUninstallKey")" = "$entry" ] ||
    fail "the uninstall entry changed:"$'\n'"$(diff <(echo "$entry") <(reg_values "$kUninstallKey") || true)"
  echo "ok: nothing was removed, the uninstall entry included"
}

scenario_TruncatedSetup() {
  # A partial download ends inside the section that holds the packages: Windows refuses to start it, so
  # it can do nothing at all (the user sees the system's message that the program cannot run).
  local partial=$prefix/drive_c/Setup.exe offset size cut out
  read -r size offset < <(x86_64-w64-mingw32-objdump -h "$SETUP_EXE" | awk '$2 == ".rsrc" { print $3, $6 }')
  size=$((16#$size)) offset=$((16#$offset))
  [ -n "$offset" ] || fail "Setup.exe has no resource section"
  cut=$((offset + size / 2))
  head -c "$cut" "$SETUP_EXE" >"$partial"
  out=$(drv run "$(command_line "$partial" /AUTO /SILENT)" --wait --timeout 60 2>&1) &&
    fail "a truncated Setup.exe ran: $out"
  settle
  grep -qF "Bad EXE format" <<<"$out" || fail "not refused as a damaged program: $out"
  [ ! -e "$kDefaultFolder" ] || fail "a truncated Setup.exe installed something"
  echo "ok: Setup.exe cut after $cut of $(stat -c %s "$SETUP_EXE") bytes: refused by the system, nothing written"
}

scenario_HostileScriptWritesNothing() {
  local planted=$prefix/drive_c/windows/vorn-planted.txt text
  start_setup "$SETUP_HOSTILE_EXE" /AUTO /SILENT
  text=$(answer_setup_box)
  wait_exit
  settle
  expect_code "$EXIT_CODE" 4
  expect_text "$text" 'The install script'"'"'s entry "C:\Windows\vorn-planted.txt" cannot be installed'
  [ ! -e "$planted" ] || fail "the script wrote outside the installation folder"
  [ -z "$(find "$kDefaultFolder" -type f 2>/dev/null)" ] || fail "files were unpacked: $(find "$kDefaultFolder" -type f)"
  echo "ok: a script entry outside the installation folder stopped the run before the first file"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
