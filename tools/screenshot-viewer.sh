#!/usr/bin/env bash
# Starts the real viewer under Xvfb on a texture, waits until its window has
# been on screen for a moment, and saves the window's pixels as a PNG.
#   tools/screenshot-viewer.sh [texture] [output.png]
# Defaults: samples/rings_dxt5.paa and docs/screenshot.png. The texture is
# handed over as given, and the status bar shows it so: without an argument
# the viewer runs in the repository with the relative path, so the picture
# names no folder of this machine. RUVO_BUILD_DIR picks the build folder
# (default build/release); RUVO_SCREENSHOT_DELAY_MS the wait;
# RUVO_SCREENSHOT_SCREEN the virtual screen (default 1024x768x24), which a
# window opened beside the main one needs room on.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  texture=$1
  workdir=$PWD
else
  texture=samples/rings_dxt5.paa
  workdir=$here
fi
output=$(realpath -m "${2:-$here/docs/screenshot.png}")
build=$(realpath -m "${RUVO_BUILD_DIR:-$here/build/release}")

command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: apt-get install xvfb xauth" >&2; exit 1; }
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target ruvoruraz >/dev/null
mkdir -p "$(dirname "$output")"
rm -f "$output"

# The program saves its own on-screen pixels (RUVO_SCREENSHOT) and then ends.
RUVO_SCREENSHOT="$output" RUVO_SCREENSHOT_DELAY_MS="${RUVO_SCREENSHOT_DELAY_MS:-1500}" \
QT_QPA_PLATFORM=xcb \
  timeout 60 xvfb-run -a -s "-screen 0 ${RUVO_SCREENSHOT_SCREEN:-1024x768x24}" env -C "$workdir" "$build/viewer/ruvoruraz" "$texture"

[ -s "$output" ] || { echo "no screenshot was written" >&2; exit 1; }
echo "$output"
