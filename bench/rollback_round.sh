#!/usr/bin/env bash
# One round of bench/rollback.sh inside a fresh prefix of its own (tests/wine/wine-run.sh sets WINEPREFIX
# and DISPLAY): a silent installation into C:\VORN (not measured), then a silent update of it without a
# backup, measured, with the rollback record (ROLLBACK=with) or without it (without). Checks every file's bytes
# after the update and appends one line of key=value figures to RESULTS.
# Usage: rollback_round.sh with|without SETUP.EXE PAYLOAD RESULTS ROUND
set -euo pipefail
which=$1 setup=$2 payload=$3 results=$4 round=$5
here=$(cd "$(dirname "$0")" && pwd)
dest=$WINEPREFIX/drive_c/VORN
measure() { python3 "$here/installer_measure.py" "$@"; }
value() { sed -n "s/^$1=//p" <<<"$2"; }

cp "$setup" "$WINEPREFIX/drive_c/Setup.exe"
first=$(measure 'C:\Setup.exe' '/AUTO=C:\VORN' /SILENT)
[ "$(value code "$first")" = 0 ] || { echo "rollback_round.sh: the first installation failed" >&2; exit 1; }
if [ "$which" = without ]; then export VORN_BENCH_NO_ROLLBACK=1; fi
# No archive: the backup's compression would hide what the record costs.
update=$(measure 'C:\Setup.exe' '/AUTO=C:\VORN' /SILENT /NOBACKUP)
unset VORN_BENCH_NO_ROLLBACK
differences=$(diff -rq "$payload" "$dest" 2>&1 | grep -v "^Only in $dest" || true)
verified=yes
[ -z "$differences" ] || verified="no: $(head -n 3 <<<"$differences" | tr '\n' ' ')"
[ ! -e "$dest/!Backup/~Rollback" ] || verified="no:_the_record_is_left"
printf 'which=%s round=%s code=%s wall=%s lifetime=%s verified=%s\n' "$which" "$round" "$(value code "$update")" \
  "$(value wall "$update")" "$(value lifetime "$update")" "${verified// /_}" >>"$results"
