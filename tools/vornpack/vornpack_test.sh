#!/usr/bin/env bash
# vornpack end to end on a small folder tree: build, list, verify, extract, cat, other keys, damaged and
# hostile packages. Usage: vornpack_test.sh VORNPACK WORKDIR
set -euo pipefail
vornpack=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs vornpack expecting exit status $1; its stderr goes to err.txt.
expect_status() {
  local want=$1
  shift
  local got=0
  "$vornpack" "$@" >out.txt 2>err.txt || got=$?
  [ "$got" -eq "$want" ] || fail "vornpack $* exited $got, expected $want: $(cat err.txt)"
}

mkdir -p src/Skins/Dark src/Languages src/Docs
head -c 300000 /dev/urandom >src/VORN.exe
for i in $(seq 1 2000); do echo "line $i of the readme"; done >src/Docs/readme.txt
printf 'PNG\x00\x01' >src/Skins/Dark/main.png
printf '[Common]\r\nA1=\xd0\x9f\r\n' >"src/Languages/Русский.lng"
: >src/empty.txt

expect_status 0 build tree.pkg --dir src
expect_status 0 list tree.pkg
grep -qF 'Skins\Dark\main.png' out.txt || fail "list lacks the nested name"
grep -qF 'Languages\Русский.lng' out.txt || fail "list lacks the Cyrillic name"
grep -qF '5 files' out.txt || fail "list count: $(cat out.txt)"
expect_status 0 verify tree.pkg
grep -q 'OK, 5 files' out.txt || fail "verify: $(cat out.txt)"

expect_status 0 extract tree.pkg -o out
diff -r src out || fail "extracted tree differs"
expect_status 0 extract tree.pkg 'skins\dark\MAIN.PNG' -o one
cmp src/Skins/Dark/main.png one/Skins/Dark/main.png || fail "single extract"
[ "$(find one -type f | wc -l)" -eq 1 ] || fail "single extract wrote more than one file"
expect_status 1 extract tree.pkg 'Missing.txt' -o none

"$vornpack" cat tree.pkg 'DOCS\README.TXT' >cat.txt
cmp src/Docs/readme.txt cat.txt || fail "cat"
expect_status 1 cat tree.pkg 'nothing'

# Files with names of our choosing, another level, another key.
expect_status 0 build files.pkg --level 0 --key 1234567890 src/Docs/readme.txt 'src/VORN.exe=Bin\VORN.exe'
expect_status 0 --key 1234567890 list files.pkg
grep -qF 'Bin\VORN.exe' out.txt || fail "FILE=NAME"
grep -qE ' readme\.txt$' out.txt || fail "FILE under its own name"
expect_status 1 list files.pkg
expect_status 1 --key 0000000000 verify tree.pkg
[ "$(wc -l <err.txt)" -eq 1 ] || fail "an error is one line: $(cat err.txt)"

# Damaged packages.
head -c 1000 tree.pkg >cut.pkg
expect_status 1 verify cut.pkg
grep -q 'Package was corrupted' err.txt || fail "truncated: $(cat err.txt)"
head -c 5 tree.pkg >header.pkg
expect_status 1 list header.pkg
grep -q 'Stream read error' err.txt || fail "short header: $(cat err.txt)"

# Names that would land outside the output folder: nothing at all is written.
expect_status 0 build evil.pkg 'src/empty.txt=ok.txt' 'src/Docs/readme.txt=..\evil.txt'
expect_status 1 extract evil.pkg -o evilout
grep -q 'outside the output folder' err.txt || fail "escape: $(cat err.txt)"
[ ! -e evil.txt ] && [ ! -e evilout/ok.txt ] || fail "a hostile package left files"
for name in 'C:\evil.txt' '\evil.txt' 'a\..\..\evil.txt'; do
  expect_status 0 build evil.pkg "src/empty.txt=$name"
  expect_status 1 extract evil.pkg -o evilout
done
mkdir -p linked outside
ln -s ../outside linked/link
expect_status 0 build link.pkg 'src/empty.txt=link\x.txt'
expect_status 1 extract link.pkg -o linked
[ ! -e outside/x.txt ] || fail "extracted through a link"

expect_status 2
expect_status 2 list
expect_status 2 --key 123 list tree.pkg
expect_status 2 build x.pkg --level 10 --dir src
expect_status 0 --help
grep -q '^Usage: vornpack' out.txt || fail "help"
echo "vornpack end to end: OK"
