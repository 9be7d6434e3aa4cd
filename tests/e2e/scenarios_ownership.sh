#!/usr/bin/env bash
# End-to-end scenarios of what makes a folder ours: a portable VORN unzipped by hand into the user's
# Downloads, beside the user's own files, is somebody's folder. Installing over it (the running VORN's folder
# is the default destination) archives and replaces only the package's own files; uninstalling the result
# takes only what the installation wrote. Every file of the user's stays, byte for byte, where it was.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_ownership.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# The current user's Downloads folder in the prefix.
downloads_folder() {
  local user
  user=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
  [ -n "$user" ] || fail "no user's folder in the prefix"
  printf '%s' "$user/Downloads"
}

# snapshot FOLDER: every file below FOLDER (links not followed) with its size, time and checksum, sorted.
snapshot() { (cd "$1" && find . -type f -printf '%P %s %T@ ' -exec md5sum {} \; | LC_ALL=C sort); }

# The user's Downloads as a person has it: a document, a photo folder, a text file, a folder linked from
# elsewhere, and a portable VORN (its program and its settings, no Uninstall.dat) unzipped by hand, running.
# USER_FILES is the snapshot of everything but VORN's two files; ELSEWHERE that of the linked folder.
make_downloads() {
  DL=$(downloads_folder)
  mkdir -p "$DL/Photos/Holiday" "$prefix/drive_c/Elsewhere"
  head -c 200000 /dev/urandom >"$DL/Tax return 2025.pdf"
  head -c 50000 /dev/urandom >"$DL/Photos/IMG_0001.jpg"
  head -c 70000 /dev/urandom >"$DL/Photos/Holiday/IMG_0002.jpg"
  printf 'buy milk\r\n' >"$DL/todo.txt"
  printf 'not in Downloads\r\n' >"$prefix/drive_c/Elsewhere/kept.txt"
  ln -s "$prefix/drive_c/Elsewhere" "$DL/Linked"
  USER_FILES=$(snapshot "$DL")
  ELSEWHERE=$(snapshot "$prefix/drive_c/Elsewhere")
  cp "$VORN_EXE" "$DL/VORN.exe"
  printf '[System]\r\nVersion=5402\r\nUserMode=0\r\n' >"$DL/VORN.ini"
  drv run "$(command_line "$DL/VORN.exe")" --wait-window TVORNMainForm --timeout 60 >/dev/null ||
    fail "VORN.exe shows no window"
}

# expect_user_files WHEN: the user's files (VORN's and the installation's own left out) are as they were.
expect_user_files() {
  local now
  now=$(snapshot "$DL" | grep -vE '^(VORN\.exe|VORN\.ini|Uninstall\.(exe|dat)|History\.txt|Elevator\.exe|Readme\.txt|Icons/|Skins/|System/|!Backup/)' || true)
  [ "$now" = "$USER_FILES" ] || fail "after the $1 the user's files are:"$'\n'"$now"$'\n'"not:"$'\n'"$USER_FILES"
  [ "$(snapshot "$prefix/drive_c/Elsewhere")" = "$ELSEWHERE" ] || fail "after the $1 the linked folder changed"
  [ -L "$DL/Linked" ] || fail "after the $1 the link in Downloads is gone"
}

# install_over_portable_copy [/NOBACKUP]: the person runs Setup.exe /AUTO /SILENT; the destination is the
# running VORN's folder, which is no installation of ours: a fresh installation there, the user's files kept.
install_over_portable_copy() {
  make_downloads
  install_silently /AUTO /SILENT "$@"
  expect_user_files installation
  check_files "$DL"
  # A fresh installation (the portable copy was not taken for one of ours), registered for uninstalling.
  check_uninstall_entry "$(win_path "$DL")"
  if [ $# -eq 0 ]; then
    # Only what the package replaced went into the archive, and nothing of the user's.
    local zip names
    zip=$(find "$DL/!Backup" -maxdepth 1 -name '*.zip' | head -n 1)
    [ -n "$zip" ] || fail "no archive of the replaced VORN.exe"
    names=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
    [ "$names" = "Program/VORN.exe " ] || fail "the archive holds: $names"
  else
    [ ! -e "$DL/!Backup" ] || fail "/NOBACKUP wrote a backup: $(ls "$DL/!Backup")"
  fi
  run_silent 0 "$DL/Uninstall.exe" /AUTO /SILENT
  [ ! -e "$DL/VORN.exe" ] && [ ! -e "$DL/Uninstall.exe" ] || fail "the uninstallation left VORN's program"
  expect_user_files uninstallation
}

scenario_PortableCopyInDownloadsKeepsTheUsersFiles() {
  install_over_portable_copy
  echo "ok: installed over a portable copy in Downloads and uninstalled: every file of the user's in place, unchanged"
}

scenario_PortableCopyInDownloadsKeepsTheUsersFilesWithoutBackup() {
  install_over_portable_copy /NOBACKUP
  echo "ok: /NOBACKUP over a portable copy in Downloads and uninstalled: every file of the user's in place, unchanged"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
