#!/usr/bin/env bash
# End-to-end scenarios of the destination guard: a silent /AUTO run is refused, before anything is written,
# for every second name of a refused folder that Wine can show - a link of the prefix leading into the
# Windows folder, a drive letter of the prefix standing for it (Wine's subst), a folder inside it, the
# profiles' root, ProgramData, Public, a device path, a stream name, this machine's administrative share.
# The refusal is the user's choice refused, not a fault: a plain message, without class or call stack.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_destination_guard.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

kInside='the folders inside the Windows folder belong to Windows.'
kSystem='this folder belongs to Windows or to a user and cannot itself be the destination.'
kDevice='this is a device path, not a folder on a drive.'
kStream='a folder name cannot contain a colon.'
kShare='this is an administrative share of this computer.'

# The files of drive C as "size path" lines, the temporary folders aside (Wine's own files come and go there).
disk_state() {
  (cd "$prefix/drive_c" && find . -path './users/*/Temp' -prune -o -path './users/*/AppData/Local/Temp' -prune \
    -o -printf '%s %p\n' | sort)
}

# refuse_all DESTINATION|REASON...: each `/AUTO=DESTINATION /SILENT` run, side by side (each box waits its
# 20 seconds), ends with exit code 1 and leaves on its standard error exactly the plain refusal; drive C
# holds what it held before, and no uninstall entry was written.
refuse_all() {
  local before code i dest reason pids=() dests=() reasons=() stderr
  before=$(disk_state)
  for i in $(seq 0 $(($# - 1))); do
    dests+=("${1%%|*}")
    reasons+=("${1#*|}")
    shift
  done
  for i in "${!dests[@]}"; do
    timeout 120 wine "$SETUP_EXE" "/AUTO=${dests[$i]}" /SILENT >/dev/null 2>"$prefix/.stderr.$i" &
    pids+=($!)
  done
  for i in "${!dests[@]}"; do
    dest=${dests[$i]}
    reason="Setup cannot install VORN into \"$dest\": ${reasons[$i]}"
    code=0
    wait "${pids[$i]}" || code=$?
    expect_code "$code" 1
    stderr=$(tr -d '\r' <"$prefix/.stderr.$i" | grep '^Setup: ' || true)
    grep -qF -- "Setup: $reason" <<<"$stderr" ||
      fail "/AUTO=$dest /SILENT: the reason is not on the standard error: $(cat "$prefix/.stderr.$i")"
    # One line, the reason alone: not a fault's report.
    ! grep -qE 'Exception class|Call stack|EInstaller|-----' "$prefix/.stderr.$i" ||
      fail "/AUTO=$dest /SILENT: the refusal reads as a fault: $(cat "$prefix/.stderr.$i")"
    [ "$(wc -l <<<"$stderr")" -eq 1 ] || fail "/AUTO=$dest /SILENT: more than the reason: $stderr"
    echo "ok: /AUTO=$dest /SILENT ended with 1 and said: $reason"
  done
  settle
  local after
  after=$(disk_state)
  [ "$after" = "$before" ] ||
    fail "a refused run changed the disk:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
  check_no_uninstall_entry
  echo "ok: nothing changed on drive C, no uninstall entry"
}

# Other names of the Windows folder: links in the prefix (Wine follows the Unix links, as Windows follows
# symbolic links and junctions) and a drive letter of the prefix that stands for it, as `subst` makes one
# (with it, Wine names the Windows folder by that drive: its final path is a drive's root, and only the
# folder's identity tells it from a root).
scenario_DestinationGuardRefusesLinksIntoWindows() {
  ln -s windows "$prefix/drive_c/ToWindows"
  ln -s ../drive_c/windows "$prefix/dosdevices/w:"
  mkdir -p "$prefix/drive_c/Apps"
  ln -s ../windows/system32 "$prefix/drive_c/Apps/Tools"
  refuse_all \
    "C:\\ToWindows\\VORN|$kInside" \
    "C:\\ToWindows|$kSystem" \
    "W:\\VORN|$kInside" \
    "W:\\system32\\VORN|$kInside" \
    "C:\\Apps\\Tools\\VORN\\Deeper|$kInside"
  # A link that leads elsewhere is fine: the program is installed through it.
  mkdir -p "$prefix/drive_c/Real"
  ln -s ../Real "$prefix/drive_c/Apps/Elsewhere"
  install_silently '/AUTO=C:\Apps\Elsewhere\VORN' /SILENT
  [ -f "$prefix/drive_c/Real/VORN/VORN.exe" ] || fail "nothing was installed through a link that leads elsewhere"
  echo "ok: a link leading elsewhere installs into its target"
}

# The Windows folder's inside, the shared and profile folders themselves, and the forms that bypass drive
# letters or write a stream.
scenario_DestinationGuardRefusesSystemFoldersAndForms() {
  local user
  user=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -iname public -printf '%f\n' | head -n 1)
  [ -n "$user" ] || fail "no user folder in $prefix/drive_c/users"
  refuse_all \
    "C:\\windows\\system32\\x|$kInside" \
    "C:\\users|$kSystem" \
    "C:\\users\\Public|$kSystem" \
    "C:\\users\\$user\\AppData\\Roaming|$kSystem" \
    "C:\\ProgramData|$kSystem" \
    "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\VORN|$kDevice" \
    "C:\\VORN:x|$kStream" \
    "\\\\localhost\\C\$\\VORN|$kShare"
  [ ! -e "$prefix/drive_c/VORN" ] || fail "the stream's folder was made"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
