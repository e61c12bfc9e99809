#!/usr/bin/env bash
# Builds the Debian package of the build tree, unpacks it into a scratch root
# with dpkg -x and runs the programs from there; prints the package's fields
# and contents.
# usage: check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null 2>&1 ||
  fail "cpack could not make the package"
deb=$(find "$scratch/out" -maxdepth 1 -name 'quarvel_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no quarvel_*.deb"

fields=$(dpkg-deb --field "$deb" Package Version Architecture Depends Section)
echo "$fields"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libspng0 libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '{ print $6 }'
dpkg -x "$deb" "$scratch/root"
cli=$scratch/root/usr/bin/quarvel-cli
[ -x "$scratch/root/usr/bin/quarvel" ] || fail "the package has no quarvel"
"$cli" --help | grep -q "quarvel-cli info FILE" || fail "the unpacked quarvel-cli gives no help"
"$cli" info "$source/examples/sample-map.bmp" | grep -q '"width"' ||
  fail "the unpacked quarvel-cli cannot read the sample map"
echo "package $(basename "$deb") unpacks and runs"
