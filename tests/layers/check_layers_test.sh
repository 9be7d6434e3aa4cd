#!/usr/bin/env bash
# check_layers.sh finds each kind of offence in a small tree, and none in the real one.
# Usage: check_layers_test.sh SOURCE_ROOT
set -u
root=$1
check=$root/tests/layers/check_layers.sh
expected='dux/b.h:1: includes "core/", a layer not below dux
package/c.cpp:2: a portable file names Windows: #if defined(_WIN32)
package/c.cpp:3: a portable file names Windows: #include <windows.h>
core/a.cpp:2: includes "product/", a layer not below core
core/f.cpp:1: includes "tests/", which is no layer
5 offence(s) against the layer order'
actual=$("$check" "$root/tests/fixtures/layers")
code=$?
if [ "$code" != 1 ] || [ "$actual" != "$expected" ]; then
  echo "FAIL: on the fixture tree, exit code $code and:"$'\n'"$actual"$'\n'"expected exit code 1 and:"$'\n'"$expected"
  exit 1
fi
"$check" "$root"
