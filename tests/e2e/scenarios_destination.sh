#!/usr/bin/env bash
# End-to-end scenarios of the destination itself: a drive root, a folder of Windows or of the user itself, or
# a path that is not a full one is refused by /AUTO before anything happens, and by the wizard's destination
# page, which keeps Next off and says why.
# Usage (ctest does it for every function named scenario_*):
#   tests/wine/wine-run.sh bash tests/e2e/scenarios_destination.sh SCENARIO
set -euo pipefail

scenario=${1:?usage: $(basename "$0") SCENARIO}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

kNotFull='the destination must be a full path beginning with a drive letter, for example D:\Programs\VORN.'
kRoot='the root folder of a drive cannot be the destination. Use a folder on the drive instead.'
kSystem='this folder belongs to Windows or to a user and cannot itself be the destination.'

# The files of drive C as "size path" lines, the temporary folders aside (Wine's own files come and go there).
disk_state() {
  (cd "$prefix/drive_c" && find . -path './users/*/Temp' -prune -o -path './users/*/AppData/Local/Temp' -prune \
    -o -printf '%s %p\n' | sort)
}

# The prefix's user folder as Windows names it (C:\users\NAME).
user_folder() {
  local folder
  folder=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -iname public | head -n 1)
  [ -n "$folder" ] || fail "no user folder in $prefix/drive_c/users"
  win_path "$folder"
}

# expect_unchanged BEFORE: drive C holds what it held, and no uninstall entry was written.
expect_unchanged() {
  local after
  after=$(disk_state)
  [ "$after" = "$1" ] || fail "the refused run changed the disk:"$'\n'"$(diff <(echo "$1") <(echo "$after") || true)"
  check_no_uninstall_entry
}

# A silent run asks nobody: refused, it ends with exit code 1 once its box has closed by itself, and leaves
# the reason on the standard error of the script that started it. A relative name would have been taken
# from the current folder, here C:\work.
scenario_AutoDestinationRefusedSilently() {
  local before code pids=() i reason args=('/AUTO=C:\' '/AUTO=VORN')
  local reasons=("Setup cannot install VORN into \"C:\\\": $kRoot" "Setup cannot install VORN into \"VORN\": $kNotFull")
  mkdir -p "$prefix/drive_c/work"
  before=$(disk_state)
  # Side by side: each box waits its 20 seconds.
  for i in 0 1; do
    (cd "$prefix/drive_c/work" && timeout 120 wine "$SETUP_EXE" "${args[$i]}" /SILENT >/dev/null \
      2>"$prefix/.stderr.$i") &
    pids+=($!)
  done
  for i in 0 1; do
    code=0
    wait "${pids[$i]}" || code=$?
    expect_code "$code" 1
    reason=${reasons[$i]}
    grep -qF -- "$reason" "$prefix/.stderr.$i" ||
      fail "${args[$i]} /SILENT: the reason is not on the standard error: $(cat "$prefix/.stderr.$i")"
    echo "ok: ${args[$i]} /SILENT ended with 1 and said: $reason"
  done
  settle
  expect_unchanged "$before"
  echo "ok: nothing changed on drive C, no uninstall entry"
}

# With a window, the refusal is the "Setup" box at start-up; no wizard follows, nothing is changed.
scenario_AutoDestinationRefusedInTheBox() {
  local before user dest reason
  user=$(user_folder)
  before=$(disk_state)
  while IFS='|' read -r dest reason; do
    expect_box 1 "Setup cannot install VORN into \"$dest\": $reason" -- \
      "$SETUP_EXE" "/AUTO=$dest"
  done <<EOF
C:\\|$kRoot
C:\\Windows|$kSystem
$user|$kSystem
$user\\Desktop|$kSystem
$user\\Documents\\|$kSystem
C:VORN|$kNotFull
EOF
  expect_unchanged "$before"
  echo "ok: nothing changed on drive C, no uninstall entry"
}

# The destination page: a refused destination shows its reason under the choices and keeps Next off; a
# folder inside it is fine again.
scenario_PagesSetupRefusedDestination() {
  local texts typed text user
  user=$(user_folder)
  to_setup_page
  while IFS='|' read -r typed text; do
    type_destination "$typed"
    expect_marks "Next >" disabled
    expect_marks "$text" '!hidden'
  done <<EOF
C:\\|VORN cannot be installed into the root folder of a drive. Choose a folder on the drive.
C:\\Program Files|VORN cannot be installed into this folder itself: it belongs to Windows or to a user. Choose a folder inside it.
$user\\Desktop\\|VORN cannot be installed into this folder itself: it belongs to Windows or to a user. Choose a folder inside it.
VORN|Enter a full path beginning with a drive letter, for example D:\\Programs\\VORN.
EOF
  type_destination 'C:\'
  shot 3_setup_refused_root
  type_destination 'C:\Program Files\VORN'
  expect_marks "Next >" '!disabled'
  texts=$(wizard_tree)
  ! grep -qF "cannot be installed" <<<"$texts" || fail "a reason still shows:"$'\n'"$texts"
  click "Next >"
  wait_page Integration
  drive close --class TWizardForm
  drive answer --caption "VORN Setup" --button OK --timeout 30 >/dev/null || fail "closing did not ask"
  wait_setup
  expect_code "$EXIT_CODE" 2
  echo "ok: Next off with the reason for C:\\, Program Files, the desktop and a relative name; on again for" \
    "C:\\Program Files\\VORN (screenshot $E2E_SCREENS/wizard/3_setup_refused_root.png)"
}

declare -F "scenario_$scenario" >/dev/null || fail "unknown scenario"
"scenario_$scenario"
