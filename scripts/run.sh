#!/bin/sh
# Fresh machine: install, build, then start the capture service stand-in
# feeding demo tests and the main program, with data in ./zarnel-data.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
export ZARNEL_HOME="${ZARNEL_HOME:-$PWD/zarnel-data}"
mkdir -p "$ZARNEL_HOME"
BIN="$PWD/build/bin"
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  echo "No display found: starting under xvfb-run (screen :99)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0.inner" "$BIN"
fi
exec sh "$0.inner" "$BIN"
