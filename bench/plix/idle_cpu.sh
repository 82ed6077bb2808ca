#!/bin/sh
# The plix executable's CPU while idle, measured from outside: capture-sim
# serves an empty block, plix runs (under Xvfb when there is no display) and
# /proc/<pid>/stat is read 10 seconds apart.
# Usage: sh bench/plix/idle_cpu.sh [build-dir]
BUILD="${1:-build}"
if [ -z "$DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" "$BUILD"
fi
BIN="$(cd "$BUILD/bin" && pwd)" || exit 1
HOME_DIR="$(mktemp -d)"
export ZARNEL_HOME="$HOME_DIR" ZARNEL_STARTUP_WAIT_MS=0 ZARNEL_SHM_SUFFIX="-idlecpu$$"
"$BIN/capture-sim" >/dev/null &
SIM=$!
sleep 0.5
"$BIN/plix" >/dev/null 2>&1 &
PLIX=$!
sleep 3
TICKS=$(getconf CLK_TCK)
a=$(awk '{print $14+$15}' /proc/$PLIX/stat)
sleep 10
b=$(awk '{print $14+$15}' /proc/$PLIX/stat)
echo "$a $b $TICKS" | awk '{printf "plix idle CPU over 10 s: %.2f %% of one core\n", ($2-$1)/$3/10*100}'
kill $PLIX
wait $PLIX 2>/dev/null
kill $SIM
wait $SIM 2>/dev/null
rm -rf "$HOME_DIR"
