#!/bin/sh
# Builds the fuzz preset and runs every libFuzzer harness for a fixed number of executions
# over its seeds (fuzz/corpus/NAME, the regression inputs among them) with its dictionary
# (fuzz/dict/NAME.dict), always from the same random seed, so that every machine, fast or
# slow, runs the same inputs and finds the same faults. Fails when any harness finds a
# fault: a crash, a sanitizer report, a broken check of the harness, a hang or an
# allocation beyond the limit.
#
#   tools/fuzz-smoke.sh [NAME...]
#
# NAMEs pick harnesses (all by default). New inputs and crash inputs go to
# build/fuzz/smoke/, never into the tree. WF_FUZZ_BUILD=DIR uses an already built tree in
# DIR instead of building the preset. A long hunt with a random seed is
# tools/fuzz-hunt.sh; CI never runs it.
set -eu
cd "$(dirname "$0")/.."

# Executions per harness: what each ran in 12 seconds on one core (taskset -c 0, the fuzz
# preset, seed 1, these seeds and dictionaries, `-max_total_time=12`), rounded down, so
# that the part takes about as long as the 15 seconds each it once ran for (the audio
# harness's count was measured again once libvorbisfile decoded its clips, about a
# hundred times faster than the decoder before it). Measure again when a harness becomes
# much faster or slower.
runs_of() {
  case "$1" in
    ar_recording) echo 6000 ;;
    audio) echo 150000 ;;
    catalogue_import) echo 150000 ;;
    content_check) echo 9000 ;;
    gpx_track) echo 350000 ;;
    iso_time) echo 340000 ;;
    model) echo 45000 ;;
    nmea_track) echo 120000 ;;
    picture) echo 800000 ;;
    preferences) echo 45000 ;;
    script_line) echo 65000 ;;
    sentence_file) echo 14000 ;;
    settings_file) echo 65000 ;;
    subtitle_script) echo 30000 ;;
    subtitle_track) echo 30000 ;;
    *) echo "" ;;
  esac
}

. tools/fuzz-harnesses.sh

work=$build/smoke
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The fuzzer learns from the values the code compares, pointers among them: without
# address-space randomisation they are the same from run to run.
fixed_addresses=""
if setarch -R true 2>/dev/null; then
  fixed_addresses="setarch -R"
else
  echo "fuzz-smoke: setarch -R is refused here; the walk may vary with the addresses" >&2
fi

failed=""
for name in $names; do
  program=$build/fuzz/fuzz_$name
  if [ ! -x "$program" ]; then
    echo "fuzz-smoke: no harness $name in $build/fuzz" >&2
    exit 2
  fi
  runs=$(runs_of "$name")
  if [ -z "$runs" ]; then
    echo "fuzz-smoke: no execution count for $name in tools/fuzz-smoke.sh" >&2
    exit 2
  fi
  mkdir -p "$work/$name"
  log=$work/$name.log
  status=0
  start=$(date +%s%N)
  # One process, no jobs or workers, seed 1 and no reloading of the corpus folder on a
  # timer: the walk depends on nothing but the inputs. The outer bound catches a harness
  # that does not stop on its own.
  timeout 150 $fixed_addresses "$program" -runs="$runs" -reload=0 -timeout=10 \
    -rss_limit_mb=2048 -seed=1 \
    -print_final_stats=1 -dict="fuzz/dict/$name.dict" -artifact_prefix="$work/$name-" \
    "$work/$name" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  seconds=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(sed -n 's/^#[0-9]*[[:space:]]*DONE[[:space:]]*\(cov: [0-9]* ft: [0-9]*\).*/\1/p' "$log" |
    tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$name: ${done_runs:-0} executions in $seconds s (${coverage:-no coverage line}), no fault"
  else
    failed="$failed $name"
    echo "$name: FAULT after ${done_runs:-?} executions (status $status); log $log"
    grep -E '==wayfable fuzz fault==|what\(\):|ERROR: |runtime error|Test unit written' "$log" |
      head -n 6 | awk '{ print "    " $0 }'
  fi
done

if [ -n "$failed" ]; then
  echo "fuzz-smoke: faults in:$failed" >&2
  exit 1
fi
echo "fuzz-smoke: every harness ran without a fault"
