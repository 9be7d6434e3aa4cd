#!/bin/bash
# vorndriver's commands, output and exit codes, driving the test program as the end-to-end scripts will.
# Usage: vorndriver_test.sh DIR_WITH_EXES SCRATCH_DIR   (under tests/wine/wine-run.sh: its own prefix and display)
set -u
dir=$1
scratch=$2
mkdir -p "$scratch"
failures=0

# check WANT_CODE WANT_OUTPUT vorndriver-arguments...
check() {
  local want_code=$1 want_out=$2
  shift 2
  local out code
  out=$(wine "$dir/vorndriver.exe" "$@" 2>"$scratch/stderr")
  code=$?
  if [ "$code" != "$want_code" ] || { [ "$want_out" != "*" ] && [ "$out" != "$want_out" ]; }; then
    echo "FAIL: vorndriver $*: exit code $code (want $want_code), output '$out' (want '$want_out')" >&2
    cat "$scratch/stderr" >&2
    failures=$((failures + 1))
  fi
  last_out=$out
}

W=(--class VornDriverTarget --any-process)
check 2 ""
check 2 "" frobnicate
check 2 "" click "${W[@]}"
check 2 "" click "${W[@]}" --buton OK
check 2 "" text "${W[@]}" --timeout soon
# A look-up names the process under test, or says that any process will do.
check 2 "" text --class VornDriverTarget
check 2 "" answer --caption Greeting --button OK
check 2 "" text --class VornDriverTarget --pid 1 --any-process
check 1 "" text --class NoSuchWindow --any-process --timeout 0.2

check 0 "*" run driver_target.exe --wait-window VornDriverTarget --timeout 20
pid=$last_out
[[ "$pid" =~ ^[0-9]+$ ]] || { echo "FAIL: run printed '$pid', not a process id" >&2; exit 1; }

W=(--class VornDriverTarget --pid "$pid")
check 0 "Driver Target" text "${W[@]}"
check 0 "" set-text "${W[@]}" --id 101 --value "Zoë"
check 0 "" select "${W[@]}" --child ComboBox --item blue
check 0 "Colour: Blue" text "${W[@]}" --id 100
# A tree view: opened level by level, by texts or by a path whose drive names the labelled item.
check 0 "" select "${W[@]}" --child SysTreeView32 --item 'Local Disk (C:)|users'
check 0 "Folder: users" text "${W[@]}" --id 100
check 0 "" select "${W[@]}" --child SysTreeView32 --path 'c:\users\public'
check 0 "Folder: Public" text "${W[@]}" --id 100
check 0 $'"Local Disk (C:)" expanded\n  "users" expanded\n    "Public" selected\n"D:"' items "${W[@]}" --child SysTreeView32
check 1 "" select "${W[@]}" --child SysTreeView32 --path 'C:\windows'
check 2 "" select "${W[@]}" --child ComboBox --path 'C:\users'
check 1 "" click "${W[@]}" --button Locked
check 0 "" click "${W[@]}" --button Greet
check 0 $'Hello, Zoë!\nDo you like Blue?' answer --caption Greeting --pid "$pid" --button No --print-text
check 0 "Answer: 7" text "${W[@]}" --id 100 --expect "Answer: 7"
check 1 "" text "${W[@]}" --id 100 --expect "Answer: 6" --timeout 0.2
check 0 "" screenshot "${W[@]}" "$scratch/target.png"
if [ "$(head -c 8 "$scratch/target.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "FAIL: the screenshot is not a PNG file" >&2
  failures=$((failures + 1))
fi
check 0 "" close "${W[@]}"
check 0 "7" wait-exit "$pid"

# run --wait prints the process id at once, then the exit code when the program has ended. The copy the
# program started counts as the program's own.
check 0 "*" run "driver_target.exe --relaunch" --wait --timeout 20
if [[ "$last_out" =~ ^([0-9]+)$'\n'0$ ]]; then
  check 0 "" close --class VornDriverTarget --pid "${BASH_REMATCH[1]}" --timeout 20
else
  echo "FAIL: run --wait printed '$last_out', not a process id and the exit code 0" >&2
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "vorndriver: all commands behaved"
exit $((failures != 0))
