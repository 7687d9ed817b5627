#!/bin/sh
# Builds the fuzz preset and runs every libFuzzer harness for a short fixed time over its
# seeds (fuzz/corpus/NAME, the regression inputs among them) with its dictionary
# (fuzz/dict/NAME.dict). Fails when any harness finds a fault: a crash, a sanitizer
# report, a broken check of the harness, a hang or an allocation beyond the limit.
#
#   tools/fuzz-smoke.sh [SECONDS] [NAME...]
#
# SECONDS per harness (15 by default); NAMEs pick harnesses (all by default). New inputs
# and crash inputs go to build/fuzz/smoke/, never into the tree. WF_FUZZ_BUILD=DIR uses
# an already built tree in DIR instead of building the preset. Every run starts from the
# same random seed (1), so a run of CI repeats the last one's walk as far as its time
# allows; WF_FUZZ_SEED=N starts elsewhere, and 0 lets libFuzzer pick, for a longer hunt.
set -eu
cd "$(dirname "$0")/.."

seconds=15
if [ $# -gt 0 ]; then
  case "$1" in
    '' | *[!0-9]*) ;;
    *) seconds=$1; shift ;;
  esac
fi

if [ -n "${WF_FUZZ_BUILD:-}" ]; then
  build=$WF_FUZZ_BUILD
else
  build=build/fuzz
  cmake --preset fuzz >/dev/null
  cmake --build "$build" -j8
fi

if [ $# -gt 0 ]; then
  names="$*"
else
  names=$(cd "$build/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
fi

work=$build/smoke
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=""
for name in $names; do
  program=$build/fuzz/fuzz_$name
  if [ ! -x "$program" ]; then
    echo "fuzz-smoke: no harness $name in $build/fuzz" >&2
    exit 2
  fi
  mkdir -p "$work/$name"
  log=$work/$name.log
  status=0
  # The outer bound catches a harness that does not stop on its own.
  timeout $((seconds * 2 + 120)) "$program" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -seed="${WF_FUZZ_SEED:-1}" -print_final_stats=1 -dict="fuzz/dict/$name.dict" \
    -artifact_prefix="$work/$name-" "$work/$name" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$name: ${runs:-0} executions in ${seconds} s, no fault"
  else
    failed="$failed $name"
    echo "$name: FAULT after ${runs:-?} executions (status $status); log $log"
    grep -E '==wayfable fuzz fault==|what\(\):|ERROR: |runtime error|Test unit written' "$log" |
      head -n 6 | awk '{ print "    " $0 }'
  fi
done

if [ -n "$failed" ]; then
  echo "fuzz-smoke: faults in:$failed" >&2
  exit 1
fi
echo "fuzz-smoke: every harness ran without a fault"
