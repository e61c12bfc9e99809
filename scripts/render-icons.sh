#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG into data/icons/hicolor.
# The PNGs are committed, so building needs no SVG renderer; run this again
# after changing the SVG (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
svg=data/icons/io.github.quarvel.Quarvel.svg
for size in 16 24 32 48 64 128 256; do
  folder=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$folder"
  rsvg-convert --width "$size" --height "$size" "$svg" --output "$folder/io.github.quarvel.Quarvel.png"
done
