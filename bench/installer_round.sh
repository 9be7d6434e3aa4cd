#!/usr/bin/env bash
# One round of bench/installer.sh for one installer, inside a fresh prefix of its own (tests/wine/wine-run.sh
# sets WINEPREFIX and DISPLAY): a silent install into C:\VORN, a check of every installed file's bytes, a
# silent uninstall. Appends one line of key=value figures to RESULTS.
# Usage: installer_round.sh ours|nsis SETUP.EXE PAYLOAD RESULTS ROUND
set -euo pipefail
which=$1 setup=$2 payload=$3 results=$4 round=$5
here=$(cd "$(dirname "$0")" && pwd)
dest=$WINEPREFIX/drive_c/VORN
measure() { python3 "$here/installer_measure.py" "$@"; }
value() { sed -n "s/^$1=//p" <<<"$2"; }

cp "$setup" "$WINEPREFIX/drive_c/Setup.exe"  # started from the prefix's own disk, as a download would be
if [ "$which" = ours ]; then
  install=$(measure 'C:\Setup.exe' '/AUTO=C:\VORN' /SILENT)
  uninstall_args=(/AUTO /SILENT)
else
  install=$(measure 'C:\Setup.exe' /S '/D=C:\VORN')
  uninstall_args=(/S)
fi
# Every file in place with the right bytes; the installers' own files (Uninstall.*, VORN.ini) beside them.
differences=$(diff -rq "$payload" "$dest" 2>&1 | grep -v "^Only in $dest" || true)
verified=yes
[ -z "$differences" ] || verified="no: $(head -n 3 <<<"$differences" | tr '\n' ' ')"
uninstaller=$(stat -c %s "$dest/Uninstall.exe" 2>/dev/null || echo 0)
uninstall=$(measure 'C:\VORN\Uninstall.exe' "${uninstall_args[@]}")
left=$( (find "$dest" -type f 2>/dev/null || true) | wc -l)
left_names=$(cd "$dest" 2>/dev/null && find . -type f | head -n 3 | tr '\n ' ',_' || true)
# The first window: ours is its language dialog; beside NSIS's rounds, a trivial window program of the
# system (Notepad) stands for the least any program needs.
if [ "$which" = ours ]; then
  first=$(measure --first-window 'Select Language' 'C:\Setup.exe')
else
  first=$(measure --first-window 'Untitled - Notepad' notepad.exe)
fi
printf 'which=%s round=%s code=%s wall=%s lifetime=%s peak_kib=%s verified=%s uninstaller=%s ucode=%s uwall=%s ulifetime=%s first=%s left=%s left_names=%s\n' \
  "$which" "$round" "$(value code "$install")" "$(value wall "$install")" "$(value lifetime "$install")" \
  "$(value peak_kib "$install")" "${verified// /_}" "$uninstaller" "$(value code "$uninstall")" \
  "$(value wall "$uninstall")" "$(value lifetime "$uninstall")" "$(value first_window "$first")" "$left" \
  "${left_names:--}" >>"$results"
