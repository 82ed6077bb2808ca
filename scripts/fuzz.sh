#!/bin/sh
# Builds the libFuzzer targets with clang into build-fuzz/ and runs one (or
# all, one after another) for SECONDS seconds each, niced, starting from its
# seed corpus in fuzz/corpus/TARGET.
#   sh scripts/fuzz.sh TARGET|all [SECONDS]     (default 600)
# Targets: capture_recording mlq_package criteria_values typed_values sim_session
# New inputs go to build-fuzz/corpus/TARGET, faults (crash-*, leak-*,
# timeout-*, oom-*) to build-fuzz/crashes/TARGET/, the log to
# build-fuzz/logs/TARGET.log; none of it is tracked. A fault's input is
# replayed with: build-fuzz/bin/fuzz_TARGET FILE
# FUZZ_NO_BUILD=1 skips the build (a second run beside a first one).
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
TARGETS="capture_recording mlq_package criteria_values typed_values sim_session"
WHAT=${1:-}
SECONDS_EACH=${2:-600}
case " $TARGETS all " in
  *" $WHAT "*) ;;
  *) echo "usage: sh scripts/fuzz.sh TARGET|all [SECONDS]; targets: $TARGETS" >&2; exit 2 ;;
esac
[ "$WHAT" = all ] && RUN=$TARGETS || RUN=$WHAT

OUT="$ROOT/build-fuzz"
if [ -z "$FUZZ_NO_BUILD" ]; then
  LAUNCHER=""
  if command -v ccache >/dev/null 2>&1; then
    LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
  fi
  CC=clang CXX=clang++ cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARNEL_BUILD_FUZZ=ON \
    -DZARNEL_BUILD_TESTS=OFF -DZARNEL_BUILD_BENCH=OFF $LAUNCHER >/dev/null
  for t in $RUN; do
    nice cmake --build "$OUT" -j"${JOBS:-2}" --target "fuzz_$t"
  done
fi

# Leaks inside system libraries (font and bus caches) are not ours.
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
status=0
for t in $RUN; do
  # Per-input time limit and input size as each input's kind asks.
  case $t in
    capture_recording) timeout=10; maxlen=4096 ;;
    mlq_package) timeout=5; maxlen=16384 ;;
    sim_session) timeout=10; maxlen=16384 ;;
    *) timeout=5; maxlen=4096 ;;
  esac
  mkdir -p "$OUT/corpus/$t" "$OUT/crashes/$t" "$OUT/logs"
  echo "fuzz_$t: $SECONDS_EACH s, log $OUT/logs/$t.log"
  # The first folder takes new inputs; the seed folder is only read.
  if ! (cd "$OUT/crashes/$t" && nice "$OUT/bin/fuzz_$t" "$OUT/corpus/$t" "$ROOT/fuzz/corpus/$t" \
          -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout="$timeout" -max_len="$maxlen" \
          -artifact_prefix="$OUT/crashes/$t/" -print_final_stats=1 >"$OUT/logs/$t.log" 2>&1); then
    echo "fuzz_$t: FAULT found, see $OUT/logs/$t.log and $OUT/crashes/$t/"
    status=1
  fi
  # The last status line: runs, coverage (cov), features (ft), corpus size.
  grep -E '^#[0-9]+' "$OUT/logs/$t.log" | tail -1
  grep -E '^stat::number_of_executed_units' "$OUT/logs/$t.log" || true
  # What a run that died left in /dev/shm (its names carry its process id).
  for f in /dev/shm/qlvplixeira-fuzz* /dev/shm/sem.qlvmplixeira-fuzz* /dev/shm/zarnel-fuzz-*; do
    [ -e "$f" ] || continue
    pid=$(echo "$f" | sed 's/.*-fuzz-\{0,1\}\([0-9]*\).*/\1/')
    [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && rm -rf "$f"
  done
done
exit $status
