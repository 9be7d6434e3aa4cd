#!/usr/bin/env bash
# One round of bench/rollback.sh inside a fresh prefix of its own (tests/wine/wine-run.sh sets WINEPREFIX
# and DISPLAY): a silent installation into C:\VORN by FIRST.EXE (not measured), then a silent update of it
# without a backup by UPDATE.EXE, measured: the real Setup.exe (WHICH=with) or the benchmark's own without a
# rollback record (without). Checks every file's bytes after the update and appends one line of key=value
# figures to RESULTS.
# Usage: rollback_round.sh with|without FIRST.EXE UPDATE.EXE PAYLOAD RESULTS ROUND
set -euo pipefail
which=$1 first_setup=$2 update_setup=$3 payload=$4 results=$5 round=$6
here=$(cd "$(dirname "$0")" && pwd)
dest=$WINEPREFIX/drive_c/VORN
measure() { python3 "$here/installer_measure.py" "$@"; }
value() { sed -n "s/^$1=//p" <<<"$2"; }

cp "$first_setup" "$WINEPREFIX/drive_c/Setup.exe"
first=$(measure 'C:\Setup.exe' '/AUTO=C:\VORN' /SILENT)
[ "$(value code "$first")" = 0 ] || { echo "rollback_round.sh: the first installation failed" >&2; exit 1; }
cp "$update_setup" "$WINEPREFIX/drive_c/Setup.exe"
# No archive: the backup's compression would hide what the record costs.
update=$(measure 'C:\Setup.exe' '/AUTO=C:\VORN' /SILENT /NOBACKUP)
differences=$(diff -rq "$payload" "$dest" 2>&1 | grep -v "^Only in $dest" || true)
verified=yes
[ -z "$differences" ] || verified="no: $(head -n 3 <<<"$differences" | tr '\n' ' ')"
[ ! -e "$dest/!Backup/~Rollback" ] || verified="no:_the_record_is_left"
printf 'which=%s round=%s code=%s wall=%s lifetime=%s verified=%s\n' "$which" "$round" "$(value code "$update")" \
  "$(value wall "$update")" "$(value lifetime "$update")" "${verified// /_}" >>"$results"
