#!/usr/bin/env bash
# vornpack release on the sample release's folders: twice the same bytes, whatever the files' times and
# the order they were made in; the version resource taken from Install.xml; refusals of products that
# cannot be installed; the components helper writing a list that the release then accepts.
# Usage: release_test.sh VORNPACK SETUPSTUB SAMPLEDIR WORKDIR (PACKAGE_KEY in the environment)
set -euo pipefail
vornpack=$1
stub=$2
sample=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
release() {
  "$vornpack" --key "$PACKAGE_KEY" release --stub "$stub" --setup "$1" --product "$2" -o "$3" >out.txt 2>err.txt
}

# The sample product, with stand-ins for the programs the build makes.
cp -r "$sample/setup" setup
cp -r "$sample/product" product
printf 'MZ stand-in' >product/VORN.exe
printf 'MZ stand-in' >product/Elevator.exe
release setup product a.exe || fail "release: $(cat err.txt)"

# The same tree made again in reverse order, with other times.
mkdir setup2 product2
(cd setup && find . -type f | sort -r) | while read -r f; do
  mkdir -p "setup2/$(dirname "$f")"; cp "setup/$f" "setup2/$f"; touch -d '2001-02-03' "setup2/$f"
done
(cd product && find . -type f | sort -r) | while read -r f; do
  mkdir -p "product2/$(dirname "$f")"; cp "product/$f" "product2/$f"
done
sleep 1
release setup2 product2 b.exe || fail "second release: $(cat err.txt)"
cmp a.exe b.exe || fail "two releases of the same inputs differ"
[ ! -s err.txt ] && [ "$(wc -l <out.txt)" -eq 1 ] || fail "a release that is not on a terminal printed more: $(cat out.txt err.txt)"

# The version resource carries the script's product name and version number.
LC_ALL=C grep -q -aP '5\x00\.\x004\x000\x00\.\x000\x00\.\x005\x004\x000\x002\x00' a.exe || fail "no file version 5.40.0.5402"
grep -qF 'VORN 5.40' out.txt || fail "release did not report the product: $(cat out.txt)"

# Products that cannot be installed are refused before anything is written.
refused() {  # NAME-TO-ADD EXPECTED-TEXT
  rm -rf bad && cp -r product bad
  mkdir -p "bad/$(dirname "$1")" && printf x >"bad/$1"
  rm -f bad.exe
  if release setup bad bad.exe; then fail "a product holding $1 was accepted"; fi
  grep -qF "$2" err.txt || fail "refusing $1: $(cat err.txt)"
  [ ! -e bad.exe ] || fail "a refused release left bad.exe"
}
refused uninstall.EXE "the installer writes this file itself"
refused Uninstall.dat "the installer writes this file itself"
refused UNINSTALL.INI "Uninstall.ini"
refused 'Skins/a?b.png' "a character Windows does not allow"
refused 'Docs/CON.txt' "a device name of Windows"
refused 'notes.' "ending in a dot"
refused 'history.TXT' "differs from History.txt only in case"
refused 'English.lng' "in both the product and the setup folder"

# Targets that Setup.exe would refuse to write are refused when the release is made, by the installer's own
# rule: the hostile fixture's planted entry, a device name, a macro that leaves the folder, a path too long
# (with the product in its default folder).
target_refused() {  # INSTALL.XML EXPECTED-TEXT
  rm -rf tsetup && cp -r setup tsetup && cp "$1" tsetup/Install.xml
  rm -f t.exe
  if release tsetup product t.exe; then fail "a script with a refused target was accepted ($2)"; fi
  grep -qF "targets that Setup.exe refuses to install" err.txt || fail "no target refusal: $(cat err.txt)"
  grep -qF "$2" err.txt || fail "refusing a target: expected '$2' in: $(cat err.txt)"
  [ ! -e t.exe ] || fail "a refused release left t.exe"
}
target_refused "$sample/../tests/e2e/fixtures/hostile/Install.xml" \
  'C:\Windows\vorn-planted.txt: it lies outside the installation folder "C:\Program Files\VORN\"'
planted() {  # TARGET: the sample's script with one more entry that installs VORN.exe there
  T="$1" perl -pe 's|</Components>|  <File name="$ENV{T}">VORN.exe</File>\n    </Components>|' setup/Install.xml >planted.xml
}
planted '$DEST\Docs\aux.txt' && target_refused planted.xml '"aux.txt" is a device name of Windows'
planted '$TEMP\VORN.exe' && target_refused planted.xml 'it lies outside the installation folder'
planted "\$DEST\\$(printf 'a%.0s' {1..250}).exe" && target_refused planted.xml 'its path is longer than 259 characters'

# Components: a file the script does not list is refused; the helper lists it, writes it, and then the
# list matches and the release goes through.
printf 'new' >product/Added.dll
if release setup product c.exe; then fail "a product file missing from Components was accepted"; fi
grep -qF 'Added.dll' err.txt || fail "the refusal did not name Added.dll: $(cat err.txt)"
"$vornpack" components setup product >out.txt && fail "components accepted an unlisted file"
grep -qF 'Added.dll' out.txt || fail "components did not name Added.dll: $(cat out.txt)"
rm product/History.txt
"$vornpack" components setup product --write >/dev/null || fail "components --write failed"
"$vornpack" components setup product >out.txt || fail "after --write: $(cat out.txt)"
grep -qF '<File name="$DEST\Added.dll"/>' setup/Install.xml || fail "Added.dll not written: $(cat setup/Install.xml)"
grep -qF 'History.txt' setup/Install.xml && fail "the entry of the removed History.txt stayed"
grep -qF 'lang-family="RU">Readme\RU\Readme.txt</File>' setup/Install.xml || fail "language entries were lost"
release setup product c.exe || fail "release after components --write: $(cat err.txt)"

# The packages packed one after the other are the bytes of both packed at once; on a terminal the share of the
# input packed shows on it.
release setup product t2.exe || fail "release: $(cat err.txt)"
"$vornpack" --key "$PACKAGE_KEY" release --threads 1 --stub "$stub" --setup setup --product product -o t1.exe >/dev/null ||
  fail "release --threads 1"
cmp t1.exe t2.exe || fail "packing one package after the other changed the bytes"
script -qec "$(printf '%q ' "$vornpack" --key "$PACKAGE_KEY" release --stub "$stub" --setup setup --product product \
  -o d.exe)" /dev/null </dev/null >tty.txt || fail "release on a terminal: $(cat tty.txt)"
grep -qa 'Packing 100%' tty.txt || fail "no progress on a terminal: $(cat -v tty.txt)"
cmp t2.exe d.exe || fail "the release on a terminal differs"

# Signed with a throw-away certificate: Setup.exe verifies; a key that is not the certificate's fails with
# osslsigncode's reason and leaves nothing behind.
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=VORN Test Signing" \
  -addext extendedKeyUsage=codeSigning >/dev/null 2>&1 || fail "openssl cannot make a certificate"
"$vornpack" --key "$PACKAGE_KEY" release --stub "$stub" --setup setup --product product -o signed.exe \
  --sign cert.pem key.pem >out.txt 2>err.txt || fail "signed release: $(cat err.txt)"
osslsigncode verify -CAfile cert.pem -in signed.exe >verify.txt 2>&1 || fail "signed.exe does not verify: $(cat verify.txt)"
[ "$(wc -l <out.txt)" -eq 1 ] && [ ! -s err.txt ] || fail "a signed release printed more: $(cat out.txt err.txt)"
openssl genrsa -out other.pem 2048 >/dev/null 2>&1
if "$vornpack" --key "$PACKAGE_KEY" release --stub "$stub" --setup setup --product product -o bad.exe \
  --sign cert.pem other.pem >out.txt 2>err.txt; then fail "a key of another certificate signed"; fi
grep -q 'osslsigncode could not sign' err.txt || fail "a failed signing: $(cat err.txt)"
[ -z "$(find . -maxdepth 1 -name 'bad.exe*')" ] || fail "a failed signing left $(find . -maxdepth 1 -name 'bad.exe*')"

echo "release: reproducible, refusals and components helper OK"
