#!/usr/bin/env bash
# End-to-end scenarios of a rollback record that no run of ours wrote: planted beside an installation in a
# folder that every user may change (C:\VORN), it names a file of the Windows folder, a key of
# HKEY_LOCAL_MACHINE and a command. The next Setup.exe and the next Uninstall.exe refuse it before any
# change, say why on the standard error, end with 1 and leave the record and everything it names alone.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_record_trust.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

readonly kFolder=$prefix/drive_c/VORN
readonly kRecordFolder=$kFolder/'!Backup/~Rollback'
readonly kPlantedFile=$prefix/drive_c/windows/vorn-planted.txt
readonly kPlantedKey='HKLM\Software\VornPlanted'
readonly kMarker=$prefix/drive_c/vorn-planted-marker.txt

# The installation's files and the planted record with their checksums, the planted file, the key's values.
outside_state() {
  (cd "$kFolder" && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
  md5sum "$kPlantedFile" 2>&1
  reg_values "$kPlantedKey" || echo "no planted key"
}

plant_record() {
  install_silently '/AUTO=C:\VORN' /SILENT
  printf 'a file of the Windows folder' >"$kPlantedFile"
  wine reg add "$kPlantedKey" /v Value /t REG_SZ /d 'as it was' /f >/dev/null 2>&1 || fail "cannot add $kPlantedKey"
  mkdir -p "$kRecordFolder/files"
  printf 'planted bytes' >"$kRecordFolder/files/0"
  # A complete journal of an update killed half-way, as a run of ours writes it, but for what lies outside.
  printf '%s\n' $'V\t1\tC:\\VORN\\' \
    $'M\t0\tC:\\Windows\\vorn-planted.txt' \
    $'N\tC:\\Windows\\vorn-planted.txt' \
    $'K\tSoftware\\VornPlanted\t-' \
    $'P\tcmd.exe /c echo planted>C:\\vorn-planted-marker.txt' >"$kRecordFolder/journal.txt"
  BEFORE=$(outside_state)
}

# expect_refused PROGRAM ARGUMENTS...: the program ends with 1 ("could not start") and says why on the
# standard error; nothing the record names changed, and the record is still there.
expect_refused() {
  local code=0 after
  # A silent run's box closes by itself after 20 s.
  timeout 150 wine "$@" >/dev/null 2>"$prefix/.stderr" || code=$?
  settle
  [ "$code" = 1 ] || fail "$(basename "$1") ended with $code, expected 1: $(cat "$prefix/.stderr")"
  grep -qF 'C:\VORN\!Backup\~Rollback\" was not written by this installer' "$prefix/.stderr" ||
    fail "the standard error does not say why: $(cat "$prefix/.stderr")"

  after=$(outside_state)
  [ "$after" = "$BEFORE" ] || fail "something changed:"$'\n'"$(diff <(echo "$BEFORE") <(echo "$after"))"
  [ ! -e "$kMarker" ] || fail "the planted command ran"
  [ -f "$kRecordFolder/journal.txt" ] || fail "the record was removed"
}

scenario_RecordTrustPlantedRecordRefusedBySetup() {
  plant_record
  expect_refused "$SETUP_EXE" '/AUTO=C:\VORN' /SILENT
  echo "ok: Setup.exe refused a planted record (exit code 1, the reason on the standard error), touching nothing"
}

scenario_RecordTrustPlantedRecordRefusedByTheUninstaller() {
  plant_record
  expect_refused "$kFolder/Uninstall.exe" /AUTO /SILENT
  [ -f "$kFolder/VORN.exe" ] || fail "the uninstaller removed the installation"
  echo "ok: Uninstall.exe refused a planted record (exit code 1, the reason on the standard error), touching nothing"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
