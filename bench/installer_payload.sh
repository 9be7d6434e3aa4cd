# Sourced by the installer benchmarks: builds the native vornpack and payload writer and the Windows
# TARGETS (SetupStub and the sample's real programs always), then lays out in $work the product (the same
# ~97 MB, 475 files every time, with the sample's VORN.exe and Elevator.exe) and a setup folder whose
# Components list names it. Needs $root and $work; sets $vornpack.
# Usage: source bench/installer_payload.sh [TARGETS...]
[ -f "$root/build/native/build.ninja" ] || cmake --preset native >/dev/null
cmake --build "$root/build/native" --target vornpack package_bench -j2 >/dev/null
vornpack=$root/build/native/tools/vornpack/vornpack
[ -f "$root/build/win64/build.ninja" ] || cmake --preset win64 -DVORN_HOST_VORNPACK="$vornpack" >/dev/null
cmake --build "$root/build/win64" --target SetupStub sample_vorn sample_elevator "$@" -j2 >/dev/null

payload_version=1  # bump when the payload changes
if [ "$(cat "$work/product.done" 2>/dev/null)" != "$payload_version" ]; then
  rm -rf "$work/product"
  "$root/build/native/bench/package_bench" install-payload "$work/product" >/dev/null
  echo "$payload_version" >"$work/product.done"
fi
cp "$root/build/win64/sample/VORN.exe" "$root/build/win64/sample/Elevator.exe" "$work/product/"
rm -rf "$work/setup" && cp -r "$root/sample/setup" "$work/setup"
"$vornpack" components "$work/setup" "$work/product" --write >/dev/null
