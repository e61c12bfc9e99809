#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what a desktop
# gets: both programs, a desktop entry and metainfo that their validators
# accept, the icon in every size, and manual pages that render.
# usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
id=io.github.quarvel.Quarvel
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

for program in quarvel quarvel-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qx 'Exec=quarvel %f' "$desktop" || fail "the entry does not open a file with quarvel"
grep -qx 'Categories=Graphics;2DGraphics;RasterGraphics;' "$desktop" || fail "wrong categories"
grep -qx 'MimeType=image/bmp;image/png;' "$desktop" || fail "wrong MIME types"

appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli refused the metainfo"

[ -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "the SVG icon is missing"
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -s "$png" ] || fail "the ${size}x${size} icon is missing"
  # Width and height are the big-endian words at bytes 16 and 20 of the IHDR.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

for page in quarvel quarvel-cli; do
  file=$prefix/share/man/man1/$page.1
  [ -s "$file" ] || fail "man page $page(1) is missing"
  warnings=$(MANWIDTH=80 man -l --warnings "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page $page(1) renders with warnings: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "man page $page(1) does not render"
done

"$prefix/bin/quarvel-cli" --help | grep -q "quarvel-cli info FILE" || fail "the installed quarvel-cli gives no help"
"$prefix/bin/quarvel-cli" info "$source/examples/sample-map.bmp" | grep -q '"width"' ||
  fail "the installed quarvel-cli cannot read the sample map"
echo "installed and valid: $(cd "$prefix" && find . -type f | wc -l) files"
