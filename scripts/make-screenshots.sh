#!/usr/bin/env bash
# Remakes the README's screenshots in docs/: the window with the sample map,
# and the window with the merge assistant open. Runs the built editor on a
# virtual screen (Xvfb), drives it with xdotool and captures with ImageMagick.
# usage: scripts/make-screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/quarvel" ] || { echo "build $build/quarvel first" >&2; exit 1; }
mkdir -p docs

if [ -z "${QUARVEL_SCREENSHOT_INNER:-}" ]; then
  exec env QUARVEL_SCREENSHOT_INNER=1 xvfb-run -a -s '-screen 0 1600x1000x24' "$0" "$build"
fi

# The editor keeps its recent maps in a configuration folder of this run only.
config=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$build/quarvel" examples/sample-map.bmp &
pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --sync --onlyvisible --pid "$pid" --name 'Quarvel' 2>/dev/null | head -n 1) && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the editor's window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0
sleep 1

# Tile A and tile B: a rock and a tree of the map, picked with the left and right button.
xdotool mousemove --window "$window" 433 105 click 1
xdotool mousemove --window "$window" 306 36 click 3
sleep 0.5
import -window root -crop "$(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/WIDTH/ { w = $2 } /HEIGHT/ { h = $2 } END { print w "x" h "+0+0" }')" +repage docs/window.png

# Tools > Merge assistant..., clicked in the menu bar (a bare X server has no
# window manager to give the window the keyboard); it opens docked at the right.
xdotool mousemove --window "$window" 97 9 click 1
sleep 0.5
xdotool mousemove --window "$window" 130 31 click 1
sleep 3
import -window root -trim +repage docs/merge-assistant.png
echo "wrote docs/window.png and docs/merge-assistant.png"
