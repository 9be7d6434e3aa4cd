# The helpers of the end-to-end scenarios (scenarios*.sh): running Setup.exe and its uninstaller as a user
# would, answering and reading their windows through vorndriver, and checking what they leave behind.
#
# A scenario runs under tests/wine/wine-run.sh: WINEPREFIX and DISPLAY are its own, so it may look at every
# file and wait for every process of the prefix. Windows are looked up only among the processes it started
# (SETUP_PID and what that started). ctest passes the programs and packages in the environment
# (tests/e2e/CMakeLists.txt).

fail() {
  echo "FAIL [$scenario]: $*" >&2
  exit 1
}

[ -n "${VORN_WINE_RUN_PRIVATE:-}" ] && [ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] ||
  fail "run me through tests/wine/wine-run.sh, which gives me a prefix and a display of my own"
readonly prefix=$WINEPREFIX

# A driver that ends without a word (Wine could not start it) still says which command it was.
drv() {
  local code=0
  wine "$VORNDRIVER" "$@" || code=$?
  [ $code -eq 0 ] || echo "(vorndriver $1 ended with $code)" >&2
  return $code
}

# win_path PATH: the Windows path of a path of this machine (C: is the prefix's drive_c, Z: the root).
win_path() {
  local path=$1
  case $path in
    "$prefix"/drive_c/*) path="C:/${path#"$prefix"/drive_c/}" ;;
    /*) path="Z:$path" ;;
  esac
  printf '%s' "${path//\//\\}"
}

# command_line PROGRAM ARGUMENTS...: a Windows command line, the program as a Windows path; arguments with
# blanks are quoted.
command_line() {
  local line arg
  line="\"$(win_path "$1")\""
  shift
  for arg in "$@"; do
    [[ $arg == *' '* || -z $arg ]] && arg="\"$arg\""
    line+=" $arg"
  done
  printf '%s' "$line"
}

# start_command COMMAND_LINE: starts a program as the user would, exactly with this command line. SETUP_PID
# is its Windows process id: look-ups with --pid "$SETUP_PID" (or `drive`) see its windows and those of the
# processes it starts.
started=0
start_command() {
  started=$((started + 1))
  SETUP_OUT=$prefix/.started.$started
  : >"$SETUP_OUT"  # before the background job opens it, so that it can be read at once
  drv run "$1" --wait --timeout 240 >"$SETUP_OUT" 2>"$SETUP_OUT.err" &
  SETUP_JOB=$!
  SETUP_PID=""
  local code waited=0
  while [ -z "$SETUP_PID" ]; do
    SETUP_PID=$(head -n 1 "$SETUP_OUT" | tr -d '\r')
    if [ -z "$SETUP_PID" ] && ! kill -0 "$SETUP_JOB" 2>/dev/null; then
      code=0
      wait "$SETUP_JOB" || code=$?
      SETUP_PID=$(head -n 1 "$SETUP_OUT" | tr -d '\r')
      [ -n "$SETUP_PID" ] || fail "cannot start $1 (vorndriver ended with $code): $(cat "$SETUP_OUT" "$SETUP_OUT.err")"
    fi
    sleep 0.05
    waited=$((waited + 1))
    [ -n "$SETUP_PID" ] || [ $waited -lt 2400 ] ||
      fail "vorndriver printed no process id for $1 within 120 s: $(cat "$SETUP_OUT" "$SETUP_OUT.err")"
  done
  [[ $SETUP_PID =~ ^[0-9]+$ ]] || fail "cannot start $1: $(cat "$SETUP_OUT" "$SETUP_OUT.err")"
}

# start_setup PROGRAM ARGUMENTS...: starts a program of this machine's file system with these arguments.
start_setup() { start_command "$(command_line "$@")"; }

# drive COMMAND OPTIONS...: vorndriver on the windows of the started program, e.g.
# `drive click --class TSetupLanguageDialog --button OK`.
drive() {
  local command=$1
  shift
  drv "$command" --pid "$SETUP_PID" "$@"
}

# screenshot NAME WINDOW-OPTIONS...: saves the started program's window as $E2E_SCREENS/NAME.png.
screenshot() {
  local name=$1
  shift
  mkdir -p "$(dirname "$E2E_SCREENS/$name")"
  drive screenshot "$@" "$(win_path "$E2E_SCREENS/$name.png")" || fail "no screenshot $name"
}

# Waits for the started program to end: EXIT_CODE is its exit code.
wait_exit() {
  wait "$SETUP_JOB" || fail "the program did not end: $(cat "$SETUP_OUT" "$SETUP_OUT.err")"
  EXIT_CODE=$(sed -n 2p "$SETUP_OUT" | tr -d '\r')
  [[ $EXIT_CODE =~ ^[0-9]+$ ]] || fail "no exit code: $(cat "$SETUP_OUT" "$SETUP_OUT.err")"
}

# The command lines of the processes of this prefix, one a line (for failure messages).
prefix_processes() {
  local pid
  for pid in $(pgrep -f .); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$prefix" || continue
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline"
    echo
  done
}

# Waits for the started program and every other process of the prefix; EXIT_CODE is the program's.
wait_setup() {
  wait_exit
  timeout 60 wineserver -w ||
    fail "processes of the prefix still run 60 s after the program ended:"$'\n'"$(prefix_processes)"
}

# Answers the "Setup" box with OK and prints its text.
answer_setup_box() {
  drive answer --caption Setup --button OK --print-text --timeout 120 || fail "no \"Setup\" box appeared"
}

expect_code() {
  [ "$1" = "$2" ] || fail "exit code $1, expected $2"
}

expect_text() {
  local text=$1
  shift
  for part in "$@"; do
    grep -qF -- "$part" <<<"$text" || fail "the box says: $text"$'\n'"expected: $part"
  done
}

# expect_box CODE TEXT... -- PROGRAM ARGUMENTS...: the program ends in the "Setup" box holding every TEXT
# and then with exit code CODE.
expect_box() {
  local code=$1 texts=()
  shift
  while [ "$1" != "--" ]; do
    texts+=("$1")
    shift
  done
  shift
  start_setup "$@"
  local text
  text=$(answer_setup_box)
  expect_text "$text" "${texts[@]}"
  wait_setup
  expect_code "$EXIT_CODE" "$code"
  echo "ok: \"$(head -n 1 <<<"$text" | tr -d '\r')\", exit code $code"
}

# corrupt_copy SOURCE TARGET PACKAGE OFFSET: copies SOURCE with one byte inverted, OFFSET bytes into the
# place where PACKAGE's bytes lie in it (into SOURCE itself when PACKAGE is empty).
corrupt_copy() {
  perl -e '
    my ($source, $target, $package, $offset) = @ARGV;
    local $/;
    open(my $in, "<:raw", $source) or die "$source: $!\n";
    my $data = <$in>;
    my $at = 0;
    if ($package ne "") {
      open(my $p, "<:raw", $package) or die "$package: $!\n";
      $at = index($data, <$p>);
      die "$package is not inside $source\n" if $at < 0;
    }
    $at += $offset;
    substr($data, $at, 1) = chr(ord(substr($data, $at, 1)) ^ 0xFF);
    open(my $out, ">:raw", $target) or die "$target: $!\n";
    print $out $data;
  ' "$@"
}

# The package header's checksum (bytes 4 to 7): a body that unpacks but does not match it.
readonly kChecksumOffset=4

# What the sample release installs for the English family, in the install script's order: installed path
# = name in the product package. Uninstall.ini lists these, then Uninstall.dat and Uninstall.exe.
readonly kComponents=(
  'VORN.exe=VORN.exe'
  'Elevator.exe=Elevator.exe'
  'History.txt=History.txt'
  'Readme.txt=Readme\EN\Readme.txt'
  'Icons\audio.ico=Icons\audio.ico'
  'Icons\video.ico=Icons\video.ico'
  'Skins\Default\skin.ini=Skins\Default\skin.ini'
  'System\Data\genres.txt=System\Data\genres.txt'
  'System\Encoders\encoders.ini=System\Encoders\encoders.ini')
readonly kUninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORN'
readonly kDefaultFolder="$prefix/drive_c/Program Files/VORN"

unix_path() { printf '%s' "${1//\\//}"; }

installed_names() {
  local entry
  for entry in "${kComponents[@]}"; do echo "${entry%%=*}"; done
  printf '%s\n' Uninstall.dat Uninstall.exe
}

# Waits for every process of the prefix to end; a "Setup" box that keeps one alive is read into the failure.
settle() {
  timeout 60 wineserver -w && return
  fail "processes of the prefix still run after 60 s:"$'\n'"$(prefix_processes)"$'\n'"a \"Setup\" box: $(
    drive answer --caption Setup --button OK --print-text --timeout 2 2>&1)"
}

# run_silent CODE PROGRAM ARGUMENTS...: a run that shows no window unless it fails (then its "Setup" box is
# answered, so that the run ends at once, and its text goes into the failure). Ends when every process of
# the prefix has ended, the program with exit code CODE; a run expected to succeed (CODE 0) fails when it
# showed the box, whatever its exit code.
run_silent() {
  local code=$1 box="" seen=0
  shift
  start_setup "$@"
  # The run cannot end while its box is up, so a box shown at all is seen here.
  while [ $seen -eq 0 ] && kill -0 "$SETUP_JOB" 2>/dev/null; do
    drive wait-window --class '#32770' --title Setup --timeout 1 >/dev/null 2>&1 || continue
    seen=1
    # Answered apart from the look: a box slow to close under load still has its text kept.
    box=$(drive answer --caption Setup --button OK --print-text --timeout 30 2>&1) ||
      box="(could not be answered) $box"
  done
  wait_exit
  settle
  [ "$EXIT_CODE" = "$code" ] || fail "$(basename "$1") ended with $EXIT_CODE, expected $code; its box: ${box:-none}"
  [ "$code" != 0 ] || [ $seen -eq 0 ] || fail "$(basename "$1") ended with 0 but showed the \"Setup\" box: $box"
}

install_silently() { run_silent 0 "$SETUP_EXE" "$@"; }

# utf16_text FILE: the text of a UTF-16 LE file with its byte-order mark, as UTF-8 without CR.
utf16_text() {
  [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = fffe ] || fail "$1 is not UTF-16 LE with a byte-order mark"
  iconv -f UTF-16LE -t UTF-8 "$1" | sed '1s/^\xef\xbb\xbf//' | tr -d '\r'
}

# ini_section TEXT SECTION: the section's "key=value" lines in file order.
ini_section() {
  awk -v want="[$2]" 'tolower($0) == tolower(want) { on = 1; next } /^\[/ { on = 0 } on && NF' <<<"$1"
}

# ini_value TEXT SECTION KEY
ini_value() {
  ini_section "$1" "$2" | awk -F= -v key="$3" 'tolower($1) == tolower(key) { sub(/^[^=]*=/, ""); print; exit }'
}

# The installed files are the packaged ones, and Uninstall.exe is the program that installed, without the product.
check_files() {
  local dest=$1 packaged=$prefix/.packaged entry
  [ -d "$packaged" ] || "$VORNPACK" --key "$PACKAGE_KEY" extract "$PRODUCT_PKG" -o "$packaged" >/dev/null ||
    fail "cannot unpack $PRODUCT_PKG"
  for entry in "${kComponents[@]}"; do
    # The readme is the one of the setup language's family (LANGUAGE_FAMILY, English unless set).
    entry=${entry/\\EN\\/\\${LANGUAGE_FAMILY:-EN}\\}
    cmp -s "$dest/$(unix_path "${entry%%=*}")" "$packaged/$(unix_path "${entry#*=}")" ||
      fail "${entry%%=*} is missing or differs from the package's ${entry#*=}"
  done
  # Uninstall.exe is the program without its product package: one package header fewer, and small.
  [ "$(grep -a -o IPK5 "$dest/Uninstall.exe" | wc -l)" -eq $(($(grep -a -o IPK5 "$SETUP_EXE" | wc -l) - 1)) ] ||
    fail "Uninstall.exe still holds the product package"
  [ "$(stat -c %s "$dest/Uninstall.exe")" -le 1572864 ] || fail "Uninstall.exe is larger than 1.5 MB"
}

# Uninstall.dat holds only Uninstall.ini, which lists every installed file relative to the program folder.
check_uninstall_data() {
  local dat=$1/Uninstall.dat names i=0 name text
  "$VORNPACK" --key "$PACKAGE_KEY" verify "$dat" >/dev/null || fail "Uninstall.dat does not verify"
  names=$("$VORNPACK" --key "$PACKAGE_KEY" list "$dat" | awk 'NR > 1 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ { print $3 }')
  [ "$names" = Uninstall.ini ] || fail "Uninstall.dat holds: $names"
  "$VORNPACK" --key "$PACKAGE_KEY" cat "$dat" Uninstall.ini >"$prefix/.uninstall.ini" || fail "cannot read Uninstall.ini"
  text=$(utf16_text "$prefix/.uninstall.ini")
  while read -r name; do
    [ "$(ini_value "$text" Uninstall "$i")" = "$name" ] || fail "Uninstall.ini entry $i is not $name:"$'\n'"$text"
    i=$((i + 1))
  done < <(installed_names)
  [ "$(ini_value "$text" Uninstall Count)" = "$i" ] || fail "Uninstall.ini has no Count=$i:"$'\n'"$text"
  UNINSTALL_INI=$text
}

# check_config FOLDER USERMODE: VORN.ini ends with its System section, exactly these keys in this order.
check_config() {
  local text system
  text=$(utf16_text "$1/VORN.ini")
  system=$(ini_section "$text" System)
  grep -qxE '\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}' <<<"$(ini_value "$text" System ID)" ||
    fail "VORN.ini has no new GUID as its ID:"$'\n'"$text"
  [ "$(sed 's/=.*//' <<<"$system" | tr '\n' ' ')" = "ID DefaultLang UserMode Version " ] &&
    [ "$(ini_value "$text" System DefaultLang)" = "${SETUP_LANGUAGE:-English}.lng" ] &&
    [ "$(ini_value "$text" System UserMode)" = "$2" ] &&
    [ "$(ini_value "$text" System Version)" = 5402 ] &&
    [ "$(grep '^\[' <<<"$text" | tail -n 1)" = "[System]" ] ||
    fail "VORN.ini, expected UserMode=$2:"$'\n'"$text"
  CONFIG=$text
}

# reg_values KEY [/reg:32]: the key's values as "name=data" lines; fails when the key does not exist.
reg_values() {
  local out
  out=$(wine reg query "$@" 2>/dev/null) || return 1
  tr -d '\r' <<<"$out" | awk -F'    ' 'NF >= 4 { v = $4; for (i = 5; i <= NF; i++) v = v FS $i; print $2 "=" v }'
}

# check_uninstall_entry FOLDER: the entry names the uninstaller in FOLDER (a Windows path on C:), in the
# native view only. EstimatedSize is the installed files' KiB, rounded up: every one of them must be there.
# (Wine's reg query lists values by name: the order they are written in is checked by core_tests'
# AppRepoTest, which sees the writes themselves.)
check_uninstall_entry() {
  local values expected name size bytes=0 folder=$prefix/drive_c/$(unix_path "${1#C:\\}")
  values=$(reg_values "$kUninstallKey") || fail "no uninstall entry"
  while read -r name; do
    size=$(stat -c %s "$folder/$(unix_path "$name")" 2>/dev/null) ||
      fail "$name of the installation is missing: the entry's EstimatedSize cannot be checked"
    bytes=$((bytes + size))
  done < <(installed_names)
  expected=$(printf '%s\n' "NoModify=0x1" "NoRepair=0x1" "DisplayIcon=$1\\Uninstall.exe" "DisplayName=VORN" \
    "DisplayVersion=5.40.0.5402" "InstallPath=$1\\" "Publisher=VORN Software" \
    "UninstallString=\"$1\\Uninstall.exe\"" "URLInfoAbout=https://vorn.example.com/" "InstallLocation=$1\\" \
    "EstimatedSize=$(printf '0x%x' $(((bytes + 1023) / 1024)))" "QuietUninstallString=\"$1\\Uninstall.exe\" /AUTO /SILENT")
  [ "$(grep -v '^InstallDate=' <<<"$values" | sort)" = "$(sort <<<"$expected")" ] &&
    grep -qxE 'InstallDate=[0-9]{8}' <<<"$values" || fail "the uninstall entry holds:"$'\n'"$values"$'\n'"expected:"$'\n'"$expected"
  ! reg_values "$kUninstallKey" /reg:32 >/dev/null || fail "an uninstall entry in the 32-bit view"
}

check_no_uninstall_entry() {
  ! reg_values "$kUninstallKey" >/dev/null && ! reg_values "$kUninstallKey" /reg:32 >/dev/null ||
    fail "an uninstall entry exists"
}

# check_installed FOLDER WINDOWS_FOLDER: a complete per-user installation in FOLDER.
check_installed() {
  check_files "$1"
  check_uninstall_data "$1"
  check_config "$1" 1
  check_uninstall_entry "$2"
}

# hold FILE [--share-read]: another program keeps FILE open sharing nothing (or only reading) until `release`
# (HOLD_JOB).
hold() {
  HOLD_OUT=$prefix/.hold RELEASE=$prefix/.release
  : >"$HOLD_OUT"
  rm -f "$RELEASE"
  drv hold "$(win_path "$1")" --until "$(win_path "$RELEASE")" --timeout 200 "${@:2}" >"$HOLD_OUT" 2>&1 &
  HOLD_JOB=$!
  local waited=0
  until grep -q held "$HOLD_OUT"; do
    kill -0 $HOLD_JOB 2>/dev/null || fail "cannot hold $1: $(cat "$HOLD_OUT")"
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 300 ] || fail "$1 is not held after 30 s"
  done
}

# release: the held file is let go.
release() {
  touch "$RELEASE"
  wait "$HOLD_JOB" || fail "the hold ended badly: $(cat "$HOLD_OUT")"
}

# own_process PATTERN: the first process of this prefix (not of another test beside it) whose command line
# matches PATTERN.
own_process() {
  local pid
  for pid in $(pgrep -f "$1"); do
    # The process may be gone already: the error of opening its environment is not shown.
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$prefix" && echo "$pid" && return 0
  done
  return 1
}

# --- The wizard: pages are child windows of TWizardForm named after their class (TSetupPageWelcome...).

# The wizard's window and everything in it, one line per window.
wizard_tree() { drive tree --class TWizardForm | tr -d '\r'; }

# The pages in navigation order, and the one on show.
wizard_pages() { wizard_tree | sed -n 's/^  "TSetupPage\([A-Za-z]*\)".*/\1/p' | tr '\n' ' ' | sed 's/ $//'; }
current_page() { wizard_tree | sed -n 's/^  "TSetupPage\([A-Za-z]*\)".*/\1 &/p' | grep -v ' hidden$' | cut -d' ' -f1; }

# wait_page NAME: waits until the page is the one on show.
wait_page() {
  local waited=0
  until [ "$(current_page)" = "$1" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 300 ] || fail "the wizard shows \"$(current_page)\", not $1:"$'\n'"$(wizard_tree)"
  done
}

# The line of a footer button or page control whose text is TEXT (marks: hidden, disabled, checked).
# The tree is read whole first: a reader that stops early would end the writer with SIGPIPE, which pipefail
# turns into a failed step.
control_line() {
  local tree
  tree=$(wizard_tree)
  grep -F -m1 "\"$1\"" <<<"$tree" || true
}
expect_marks() { # TEXT MARK-EXPECTATIONS... ("disabled" or "!disabled")
  local line
  line=$(control_line "$1")
  [ -n "$line" ] || fail "no control \"$1\":"$'\n'"$(wizard_tree)"
  shift
  for mark in "$@"; do
    case $mark in
      !*) [[ $line != *" ${mark#!}"* ]] || fail "\"$line\" is ${mark#!}" ;;
      *) [[ $line == *" $mark"* ]] || fail "\"$line\" is not $mark" ;;
    esac
  done
}

click() { drive click --class TWizardForm --button "$1" --timeout 30 || fail "cannot press \"$1\":"$'\n'"$(wizard_tree)"; }
shot() { screenshot "wizard/${SHOT_PREFIX:-}$1" --class TWizardForm; }

start_wizard() {
  start_setup "$@"
  drive wait-window --class TWizardForm --timeout 120 >/dev/null || fail "no wizard window"
}

# choose_language ITEM PROGRAM ARGUMENTS...: starts the program and answers its language dialog with ITEM (a
# language under its own name: English, Deutsch, Русский).
choose_language() {
  local item=$1
  shift
  start_setup "$@"
  drive wait-window --class TSetupLanguageDialog --timeout 120 >/dev/null || fail "no language dialog"
  drive select --class TSetupLanguageDialog --child ComboBoxEx32 --item "$item" || fail "no entry $item"
  answer_language_dialog
}

# Presses the language dialog's OK until the dialog is gone: a fresh process under load may not take the
# first click.
answer_language_dialog() {
  drive answer --caption "Select Language" --class TSetupLanguageDialog --button OK --timeout 60 >/dev/null ||
    fail "the language dialog was not gone within 60 s of pressing its OK"
}

# start_wizard_in ITEM PROGRAM ARGUMENTS...: as choose_language, then waits for the wizard.
start_wizard_in() {
  choose_language "$@"
  drive wait-window --class TWizardForm --timeout 60 >/dev/null || fail "no wizard window"
}

start_english_wizard() { start_wizard_in English "$@"; }

# The prefix's user prefers the dark mode; its screen has DPI dots per inch.
use_dark_mode() {
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' /v AppsUseLightTheme \
    /t REG_DWORD /d 0 /f >/dev/null 2>&1 || fail "cannot choose the dark mode"
}
use_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 || fail "cannot set $1 DPI"
}

kAccept="I accept the terms of the License Agreement"

# An English wizard on the destination page.
to_setup_page() {
  start_english_wizard "$SETUP_EXE"
  wait_page Welcome
  click "Next >"
  click "$kAccept"
  click "Next >"
  wait_page Setup
}

# Next through the product's pages as they stand, from the licence page up to the summary.
next_to_ready() {
  local steps=0
  until [ "$(current_page)" = ReadyToInstall ]; do
    click "Next >"
    steps=$((steps + 1))
    [ $steps -le 4 ] || fail "Next never reached the summary:"$'\n'"$(wizard_tree)"
  done
}

# The summary page's text as the user reads it.
summary_text() {
  local tree
  tree=$(wizard_tree)
  awk '
    /^  "TSetupPageReadyToInstall"/ { page = 1; next }
    page && /"RichEdit50W" "/ { sub(/.*"RichEdit50W" "/, ""); text = 1 }
    text && /" id [0-9]+( [a-z]+)*$/ { sub(/" id [0-9]+( [a-z]+)*$/, ""); print; exit }
    text { print }' <<<"$tree"
}

# expect_summary EXPECTED: the summary, compared whole.
expect_summary() {
  local actual expected
  actual=$(summary_text)
  expected=$(printf '%s\n' "$1")
  [ "$actual" = "$expected" ] || fail "the summary differs:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
}

# The summary of a fresh installation with the wizard's defaults.
kFreshSummary='Destination folder:
 * C:\Program Files\VORN\

Installation Options:
 * Regular installation: every user keeps his own settings
 * Back up the existing installation before updating

Windows integration:
 * Integrate VORN into Windows
 * Add VORN commands to the context menu of files and folders
 * Associate supported media files with VORN

Shortcuts:
 * Create a shortcut on the desktop
 * Create a shortcut in the Start menu
'

# From the summary: Install, then Finish with "Run VORN now" unticked; the run ends with exit code 0.
install_from_summary() {
  click Install
  wait_page Finish
  click "Run VORN now"
  click Finish
  wait_setup
  expect_code "$EXIT_CODE" 0
}

# The edit's text on the page on show (the destination as the user sees it).
edit_text() {
  local tree
  tree=$(wizard_tree)
  sed -n '/^ *"Edit" "/{s/^ *"Edit" "\(.*\)".*/\1/p;q}' <<<"$tree"
}

# type_destination TEXT: the user types TEXT into the destination edit.
type_destination() { drive set-text --class TWizardForm --child Edit --value "$1" || fail "cannot type into the edit"; }

# freeze_vorn [FOLDER]: a VORN that does not answer: an installation waits in its first step, closing VORN,
# until thaw_vorn. So the progress page stays long enough to be looked at, and a question asked while the
# work runs is asked while it really runs. VORN runs from a copy in FOLDER (default: a folder of its own in
# the prefix), never from the build tree: without an uninstall entry, Setup installs into the running VORN's
# folder.
freeze_vorn() {
  local folder=${1:-$prefix/drive_c/Running VORN}
  mkdir -p "$folder"
  cp "$VORN_EXE" "$folder/VORN.exe"
  drv run "$(command_line "$folder/VORN.exe")" --wait-window TVORNMainForm --timeout 60 >/dev/null ||
    fail "VORN.exe shows no window"
  VORN_PID=$(own_process 'VORN\.exe') || fail "no VORN.exe process"
  kill -STOP "$VORN_PID"
}
thaw_vorn() { kill -CONT "$VORN_PID"; }

# wait_status TEXT: the progress page's status line begins with TEXT.
wait_status() {
  local waited=0
  until grep -qF "\"$1" <<<"$(wizard_tree)"; do
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 300 ] || fail "the progress page never said \"$1\":"$'\n'"$(wizard_tree)"
  done
}
# small_drive MIB: a file system of MIB MiB of its own, mapped as drive E: of the prefix (SMALL_DRIVE is its
# path here). It needs the right to mount: without it the scenario is skipped (exit code 77).
small_drive() {
  SMALL_DRIVE=$prefix/.small
  mkdir -p "$SMALL_DRIVE"
  if ! mount -t tmpfs -o "size=${1}m" vorn-small "$SMALL_DRIVE" 2>/dev/null; then
    echo "skipped: cannot mount a small file system here (needs root)"
    exit 77
  fi
  trap 'timeout 30 wineserver -k 2>/dev/null || true; umount -l "$SMALL_DRIVE" 2>/dev/null || true' EXIT
  ln -sfn "$SMALL_DRIVE" "$prefix/dosdevices/e:"
}

# fill_drive KIB: a file of the user's takes all but KIB KiB of the small drive (FILLER is its path).
fill_drive() {
  FILLER=$SMALL_DRIVE/filler.bin
  local avail
  avail=$(df -B1 --output=avail "$SMALL_DRIVE" | tail -n 1)
  fallocate -l $((avail - $1 * 1024)) "$FILLER" || fail "cannot fill the small drive"
}

# The system's reason of a full disk (Wine words it shorter than Windows).
expect_disk_full() {
  grep -qiE "not enough space on the disk|disk full" <<<"$1" || fail "no full disk in: $1"
}

# The bytes of every file of the product package, whatever its language family: at least the room that the
# installer counts before it begins.
product_bytes() {
  "$VORNPACK" --key "$PACKAGE_KEY" list "$PRODUCT_PKG" | awk 'NR > 1 && $2 ~ /^[0-9]+$/ { sum += $2 } END { print sum }'
}

# A Wine process of this prefix whose command line names the program at the Windows path PATH.
wine_process_of() {
  local pattern
  pattern=$(printf '%s' "$1" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
  own_process "^$pattern"
}

# large_setup FILES: a Setup.exe (LARGE_SETUP_EXE, in C:\Large\) of the sample's setup package and a product
# of the sample's files and FILES more of 64 KiB in "Media\": unpacking it takes seconds, so that a cancel
# or a kill lands inside the extraction. Packed at the lowest level: the files are zeros.
large_setup() {
  local work=$prefix/.large
  rm -rf "$work"
  mkdir -p "$work/product/Media" "$prefix/drive_c/Large"
  "$VORNPACK" --key "$PACKAGE_KEY" extract "$SETUP_PKG" -o "$work/setup" >/dev/null || fail "cannot unpack $SETUP_PKG"
  "$VORNPACK" --key "$PACKAGE_KEY" extract "$PRODUCT_PKG" -o "$work/product" >/dev/null ||
    fail "cannot unpack $PRODUCT_PKG"
  head -c 65536 /dev/zero >"$work/clip.bin"
  # Hard links of one file, made by one process: a loop of 3000 ln processes alone took most of a minute.
  python3 -c '
import os, sys
source, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(1, count + 1):
    os.link(source, "%s/clip%0*d.bin" % (folder, len(str(count)), i))' "$work/clip.bin" "$work/product/Media" "$1" ||
    fail "cannot lay out the large product"
  "$VORNPACK" --key "$PACKAGE_KEY" components "$work/setup" "$work/product" --write >/dev/null ||
    fail "cannot list the large product's components"
  LARGE_SETUP_EXE=$prefix/drive_c/Large/Setup.exe
  "$VORNPACK" --key "$PACKAGE_KEY" release --stub "$SETUP_STUB" --setup "$work/setup" --product "$work/product" \
    --level 1 -o "$LARGE_SETUP_EXE" >/dev/null || fail "cannot release the large Setup.exe"
}

# wait_unpacking FOLDER MARKER: the extraction into FOLDER has begun (a file of "Media\" is newer than MARKER)
# and not ended (Uninstall.exe, which it writes last, is not).
wait_unpacking() {
  local waited=0
  until [ -n "$(find "$1/Media" -maxdepth 1 -newer "$2" -print -quit 2>/dev/null)" ]; do
    sleep 0.02
    waited=$((waited + 1))
    [ $waited -lt 6000 ] || fail "the extraction into $1 never began"
  done
  unpacking "$1" "$2" || fail "the extraction had ended at once: a larger product is needed"
}

# lng_text FILE SECTION KEY: the text of sample/setup/FILE.lng as written ($NAME expanded, a caption's
# mnemonic marker kept: "&Next >"); fails when there is none.
lng_text() {
  python3 - "$SAMPLE_SETUP/$1.lng" "$2" "$3" <<'EOF'
import sys
path, section, key = sys.argv[1:]
current = None
for line in open(path, encoding="utf-8-sig"):
    line = line.rstrip("\r\n")
    if line.startswith("[") and line.endswith("]"):
        current = line[1:-1]
    elif current == section and line.split("=", 1)[0] == key:
        print(line.split("=", 1)[1].replace("$NAME", "VORN"))
        sys.exit(0)
sys.exit(f"no key {key} in section [{section}] of {path}")
EOF
}

# without_mnemonics TEXT: TEXT as it reads ("&Next >" reads "Next >").
without_mnemonics() { sed -E 's/&(.?)/\1/g' <<<"$1"; }

# watch_folder FOLDER: from now on, each name created or moved into FOLDER is a line of the file WATCHED
# ("created NAME", "moved in NAME"), also what is taken away again later; the watch ends with the scenario.
# A line of the scenario's own (echo "-- ..." >>"$WATCHED") marks when something happened in between.
watch_folder() {
  WATCHED=$prefix/.watched
  rm -f "$WATCHED"
  python3 "$(dirname "${BASH_SOURCE[0]}")/watch_folder.py" "$1" "$WATCHED" &
  local waited=0
  until [ "$(head -n 1 "$WATCHED" 2>/dev/null)" = ready ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -lt 200 ] || fail "the watch of $1 did not start"
  done
}

# unpacking FOLDER MARKER: the extraction into FOLDER has not ended: its last file is not newer than MARKER.
unpacking() { [ ! "$1/Uninstall.exe" -nt "$2" ]; }

# record_installation FOLDER RELATIVE...: the Uninstall.dat that an installation of ours leaves in FOLDER,
# listing the files (relative, with slashes or backslashes) and recording the folder it was written for:
# what makes a folder an installed copy of ours. For copies laid out by hand as an older version left them.
record_installation() {
  local folder=$1 ini=$prefix/.record.ini i=0 file
  shift
  {
    printf '[Install]\r\nPath=%s\\\r\n[Uninstall]\r\n' "$(win_path "$folder")"
    for file in "$@" Uninstall.dat Uninstall.exe; do
      printf '%s=%s\r\n' "$i" "${file//\//\\}"
      i=$((i + 1))
    done
    printf 'Count=%s\r\n' "$i"
  } >"$ini"
  "$VORNPACK" --key "$PACKAGE_KEY" build "$folder/Uninstall.dat" "$ini=Uninstall.ini" >/dev/null ||
    fail "cannot write $folder/Uninstall.dat"
  rm -f "$ini"
}
