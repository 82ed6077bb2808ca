#!/bin/sh
# Builds the suite with AddressSanitizer + UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole CTest suite under it. Any sanitizer report,
# in a test or in a program it starts (plix, print, capture-sim...), fails
# the run. Extra arguments go to ctest (e.g. -R test_data).
#   sh scripts/test-sanitizers.sh
# Slow: a full instrumented build takes a long time on a small machine.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
cmake --preset asan $LAUNCHER
cmake --build build-asan -j"${JOBS:-$(nproc)}"

REPORTS="$ROOT/build-asan/sanitizer-reports"
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
# Reports also go to files, so one from a child process the test does not
# watch still fails the run.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:log_path=$REPORTS/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$REPORTS/ubsan"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"

status=0
(cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${JOBS:-2}" --timeout 1800 "$@") || status=$?

if [ -n "$(ls -A "$REPORTS")" ]; then
  echo "Sanitizer reports:"
  for f in "$REPORTS"/*; do
    echo "=== $f"
    cat "$f"
  done
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "Sanitizers: the whole suite ran clean."
fi
exit "$status"
