#!/usr/bin/env bash
# End-to-end scenarios of installing over an existing copy: the backup zip, the profile migration of an
# update, what is kept and what is deleted, and failures that must delete nothing.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_update.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kProfileList='HKLM\Software\Microsoft\Windows NT\CurrentVersion\ProfileList'
readonly kOldUninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORN3'

# The current user's application-data folder and name in the prefix.
current_appdata() {
  local appdata
  appdata=$(find "$prefix/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
    head -n 1)
  [ -n "$appdata" ] || fail "no user's application-data folder in the prefix"
  printf '%s' "$appdata"
}
ME_APPDATA=$(current_appdata)
ME=$(basename "$(dirname "$(dirname "$ME_APPDATA")")")
ALICE_APPDATA=$prefix/drive_c/users/Alice/AppData/Roaming

# put FILE [TEXT]: a file with its folders, holding TEXT (default: its own path, so that files differ).
put() {
  mkdir -p "$(dirname "$1")"
  printf '%s' "${2:-old ${1#"$prefix/"}}" >"$1"
}

# expect_files ROOT present|absent RELATIVE...
expect_files() {
  local root=$1 want=$2 file
  shift 2
  for file in "$@"; do
    if [ "$want" = present ]; then
      [ -e "$root/$file" ] || fail "${root#"$prefix/"}/$file is gone"
    else
      [ ! -e "$root/$file" ] || fail "${root#"$prefix/"}/$file is still there"
    fi
  done
}

# The archives in the program folder's !Backup folder, oldest name first.
archives() { find "$kDefaultFolder/!Backup" -maxdepth 1 -iname '*.zip' -printf '%f\n' 2>/dev/null | LC_ALL=C sort; }

# new_archive: the one archive of this installation (5.40); checked with unzip, an independent reader.
new_archive() {
  local name
  name=$(archives | grep -E '^z Before install 5\.40 \[[0-9]{4}\.[0-9]{2}\.[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\]\.zip$') ||
    fail "no archive of this installation in !Backup: $(archives | tr '\n' ';')"
  [ "$(wc -l <<<"$name")" = 1 ] || fail "more than one new archive: $name"
  ARCHIVE=$kDefaultFolder/!Backup/$name
  unzip -tq "$ARCHIVE" >/dev/null || fail "unzip -t finds the archive damaged"
}

archive_names() { unzip -Z1 "$ARCHIVE" | LC_ALL=C sort; }

# A generation-3 VORN (version 3600) in Program Files\VORN, as its own installer left it: VORN3.ini, the
# program with plug-ins, skins and encoders, a profile for the current user and for a second user
# (Alice, whose hive is not loaded), the old uninstall entry, shortcuts and the shell-menu library.
make_generation3() {
  local dest=$kDefaultFolder user f
  put "$dest/VORN3.ini" $'[System]\r\nVersion=3600\r\nUserMode=1\r\n[Integration]\r\nShortcutDesktop=1\r\n'
  for f in VORN3.exe old.dll libwebp.dll UpdateInstaller.exe History.txt Plugins/Keep/keep.dll Plugins/AudioCD/cd.dll \
    Icons/mine.ico Skins/Classic.vskin Skins/Mine/mine.ini System/Encoders/lame.dll System/Data/genres.txt \
    System/vorn_menu64.dll; do
    put "$dest/$f"
  done
  for user in "$ME_APPDATA" "$ALICE_APPDATA"; do
    for f in VORN3.ini VORN3-SkinLayout.ini vorn3_menu.ini VORN3-cat.db AlbumArtsForURLs.db AlbumArtCache.db \
      Playlists/mine.vpl; do
      put "$user/VORN3/$f"
    done
  done
  # Its installer's record: what it installed, and the folder it installed into.
  record_installation "$dest" VORN3.exe old.dll libwebp.dll History.txt Plugins/Keep/keep.dll Plugins/AudioCD/cd.dll \
    Icons/mine.ico Skins/Classic.vskin Skins/Mine/mine.ini System/Encoders/lame.dll System/Data/genres.txt \
    System/vorn_menu64.dll
  wine reg add "$kProfileList\\S-1-5-21-0-0-0-1001" /v ProfileImagePath /t REG_EXPAND_SZ /d 'C:\users\Alice' /f \
    >/dev/null 2>&1 || fail "cannot add Alice's profile"
  wine reg add "$kOldUninstallKey" /v InstallPath /d 'C:\Program Files\VORN\' /f >/dev/null 2>&1 ||
    fail "cannot add the old uninstall entry"
  put "$prefix/drive_c/users/$ME/Desktop/VORN3.lnk"
  put "$ME_APPDATA/Microsoft/Windows/Start Menu/VORN3/VORN3.lnk"
}

scenario_UpdateFromGeneration3() {
  make_generation3
  local started=$SECONDS
  install_silently /AUTO /SILENT
  local took=$((SECONDS - started))
  check_files "$kDefaultFolder"
  check_uninstall_data "$kDefaultFolder"
  check_uninstall_entry 'C:\Program Files\VORN'
  # VORN.ini is the old VORN3.ini renamed, rewritten in its own (ANSI) encoding.
  local config
  config=$(tr -d '\r' <"$kDefaultFolder/VORN.ini")
  [ "$(ini_value "$config" System Version)" = 5402 ] && [ "$(ini_value "$config" System UserMode)" = 1 ] &&
    [ "$(ini_value "$config" Integration ShortcutDesktop)" = 1 ] || fail "VORN.ini holds:"$'\n'"$config"

  new_archive
  local expected="" user f
  for user in Alice "$ME"; do
    for f in AlbumArtsForURLs.db Playlists/mine.vpl VORN3-SkinLayout.ini VORN3-cat.db VORN3.ini vorn3_menu.ini; do
      expected+="Profiles/$user/$f"$'\n'
    done
  done
  for f in History.txt Icons/mine.ico Plugins/AudioCD/cd.dll Plugins/Keep/keep.dll Skins/Classic.vskin \
    Skins/Mine/mine.ini System/Data/genres.txt System/Encoders/lame.dll System/vorn_menu64.dll Uninstall.dat VORN3.exe \
    VORN3.ini libwebp.dll old.dll; do
    expected+="Program/$f"$'\n'
  done
  [ "$(archive_names)" = "$(LC_ALL=C sort <<<"${expected%$'\n'}")" ] ||
    fail "the archive holds:"$'\n'"$(archive_names)"$'\n'"expected:"$'\n'"$expected"
  [ "$(unzip -p "$ARCHIVE" "Profiles/Alice/VORN3.ini")" = "old ${ALICE_APPDATA#"$prefix/"}/VORN3/VORN3.ini" ] ||
    fail "Alice's VORN3.ini in the archive is not hers"

  # Kept by an update of this generation; deleted as obsolete or replaced.
  expect_files "$kDefaultFolder" present Plugins/Keep/keep.dll Icons/mine.ico Skins/Mine/mine.ini libwebp.dll
  expect_files "$kDefaultFolder" absent VORN3.exe old.dll UpdateInstaller.exe VORN3.ini Plugins/AudioCD \
    Skins/Classic.vskin System/Encoders/lame.dll System/vorn_menu64.dll
  # Every user's profile moved to VORN\ with the names of this generation; the old folder is gone.
  for user in "$ME_APPDATA" "$ALICE_APPDATA"; do
    [ "$(cd "$user/VORN" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')" = \
      "AlbumArts.Custom.db Playlists/mine.vpl VORN-ContextMenu.ini VORN-cat.db VORN.ini " ] ||
      fail "${user#"$prefix/"}/VORN holds: $(cd "$user/VORN" && find . -type f | tr '\n' ' ')"
    [ "$(cat "$user/VORN/VORN.ini")" = "old ${user#"$prefix/"}/VORN3/VORN3.ini" ] || fail "VORN.ini was not migrated"
    [ ! -e "$user/VORN3" ] || fail "${user#"$prefix/"}/VORN3 is still there"
  done
  # The old integration is gone.
  ! reg_values "$kOldUninstallKey" >/dev/null || fail "the old uninstall entry is still there"
  expect_files "$prefix/drive_c/users/$ME/Desktop" absent VORN3.lnk
  expect_files "$ME_APPDATA/Microsoft/Windows/Start Menu" absent VORN3
  echo "ok: 3600 -> 5.40 in ${took}s; archive of $(archive_names | wc -l) files ($(stat -c %s "$ARCHIVE") bytes);" \
    "two profiles migrated, plug-ins, icons and skins kept"
}

scenario_UpdateKeepsUserData() {
  install_silently /AUTO /SILENT
  put "$ME_APPDATA/VORN/VORN.ini" "[Player]"
  put "$ME_APPDATA/VORN/Playlists/mine.vpl"
  put "$kDefaultFolder/Plugins/Mine/mine.dll"
  put "$kDefaultFolder/History.txt" "changed by the user"
  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  new_archive
  archive_names | grep -qx "Profiles/$ME/Playlists/mine.vpl" || fail "the profile is not in the archive"
  [ "$(unzip -p "$ARCHIVE" Program/History.txt)" = "changed by the user" ] || fail "the archive lacks the old History.txt"
  expect_files "$ME_APPDATA/VORN" present VORN.ini Playlists/mine.vpl
  [ "$(cat "$ME_APPDATA/VORN/VORN.ini")" = "[Player]" ] || fail "the user's VORN.ini changed"
  expect_files "$kDefaultFolder" present Plugins/Mine/mine.dll
  echo "ok: 5.40 over 5.40: the old files in the archive, the package's files replaced, the user's data kept"
}

scenario_InstallOverACopyThatCannotBeUpdated() {
  put "$kDefaultFolder/VORN.ini" $'[System]\r\nVersion=5600\r\nUserMode=1\r\n'
  put "$kDefaultFolder/VORN.exe"
  put "$kDefaultFolder/Extra/data.bin"
  put "$kDefaultFolder/ReadOnly.txt"
  chmod a-w "$kDefaultFolder/ReadOnly.txt"  # Wine's read-only attribute
  put "$kDefaultFolder/My notes.txt" "the user's"
  record_installation "$kDefaultFolder" VORN.exe Extra/data.bin ReadOnly.txt
  put "$ME_APPDATA/VORN/VORN.ini" "[Player]"
  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  new_archive
  [ "$(archive_names | tr '\n' ' ')" = "Profiles/$ME/VORN.ini Program/Extra/data.bin Program/My notes.txt Program/ReadOnly.txt Program/Uninstall.dat Program/VORN.exe Program/VORN.ini " ] ||
    fail "the archive holds: $(archive_names | tr '\n' ' ')"
  expect_files "$kDefaultFolder" absent Extra ReadOnly.txt
  expect_files "$ME_APPDATA" absent VORN/VORN.ini
  # A file the old installation did not write stays where the user put it.
  [ "$(cat "$kDefaultFolder/My notes.txt")" = "the user's" ] || fail "the user's notes were deleted or changed"
  echo "ok: a 5.60 copy was archived whole, then what it had installed deleted (the read-only file too), the user's notes kept; a fresh 5.40 installed"
}

scenario_InstallWithoutBackup() {
  install_silently /AUTO /SILENT
  put "$kDefaultFolder/Plugins/Scrobbler/scrobbler.dll"
  put "$kDefaultFolder/Extra/keep.txt"
  put "$kDefaultFolder/History.txt" "changed by the user"
  install_silently /AUTO /SILENT /NOBACKUP
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  [ -z "$(archives)" ] || fail "an archive was written: $(archives)"
  expect_files "$kDefaultFolder" absent Plugins/Scrobbler
  expect_files "$kDefaultFolder" present Extra/keep.txt
  echo "ok: /NOBACKUP: no archive; the obsolete plug-in and the package's files replaced, other files kept"
}

scenario_OnlyThreeArchivesStay() {
  install_silently /AUTO /SILENT
  local old
  for old in "2024.01.05 10-00-00" "2025.06.01 10-00-00" "2025.11.30 23-59-59"; do
    put "$kDefaultFolder/!Backup/z Before install 5.30 [$old].zip" "zip"
  done
  install_silently /AUTO /SILENT
  new_archive
  [ "$(archives | sed 's/ \[.*//' | tr '\n' ';')" = "z Before install 5.30;z Before install 5.30;z Before install 5.40;" ] &&
    ! archives | grep -qF "2024.01.05" || fail "left in !Backup: $(archives | tr '\n' ';')"
  echo "ok: four archives after the new one; the oldest was deleted"
}

scenario_HeldFileStopsTheBackup() {
  install_silently /AUTO /SILENT
  put "$kDefaultFolder/History.txt" "changed by the user"
  local held="$kDefaultFolder/History.txt"
  hold "$held"
  start_setup "$SETUP_EXE" /AUTO /SILENT
  local text
  text=$(answer_setup_box)
  wait_exit
  expect_code "$EXIT_CODE" 4
  expect_text "$text" "An error occurs while backuping the \"C:\\Program Files\\VORN\\History.txt\" file (19)"
  release
  settle
  [ -z "$(archives)" ] || fail "a half-written archive stayed: $(archives)"
  # Nothing was deleted.
  expect_files "$kDefaultFolder" present $(installed_names | tr '\\' /) VORN.ini
  [ "$(cat "$held")" = "changed by the user" ] || fail "History.txt changed"

  install_silently /AUTO /SILENT
  check_installed "$kDefaultFolder" 'C:\Program Files\VORN'
  new_archive
  echo "ok: a held file stopped the backup (exit code 4, named in the box), nothing deleted; the rerun succeeded"
}

# What a generation-3 update changes before its files: the program folder, both users' application data, the
# old uninstall entry and the old shortcuts, each file with its checksum.
generation3_state() {
  local folder
  for folder in "$kDefaultFolder" "$ME_APPDATA" "$ALICE_APPDATA" "$prefix/drive_c/users/$ME/Desktop"; do
    echo "$folder:"
    (cd "$folder" && find . -path './!Backup' -prune -o -print0 | sort -z | xargs -0 -r md5sum 2>&1 | sed 's/md5sum: //')
  done
  reg_values "$kOldUninstallKey" || echo "no old uninstall entry"
}

scenario_ProfileWithBothConfigurationsFails() {
  make_generation3
  put "$ME_APPDATA/VORN/VORN.ini" "[Player]"  # a 5.x profile beside the generation-3 one
  local before after text
  before=$(generation3_state)
  start_setup "$SETUP_EXE" /AUTO /SILENT
  text=$(answer_setup_box)
  wait_exit
  settle
  expect_code "$EXIT_CODE" 4
  expect_text "$text" "Cannot rename" "VORN\\VORN3.ini\" to" "VORN\\VORN.ini\"" "Setup undid its changes"
  # The migration ran half-way (integration removed, profiles copied, the program folder's VORN3.ini renamed)
  # and was undone: everything as before, the old entry and shortcuts included.
  after=$(generation3_state)
  [ "$after" = "$before" ] || fail "the failed update is not undone:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
  echo "ok: a profile holding VORN3.ini and VORN.ini stopped the update, which undid its migration"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
