#!/bin/bash
# A long hunt for faults with the libFuzzer harnesses, from a random seed each time, the
# harnesses side by side on the machine's cores. Unlike tools/fuzz-smoke.sh (what CI runs),
# what it finds depends on the time and the machine: it looks further than the smoke.
#
#   tools/fuzz-hunt.sh [SECONDS | --runs N] [NAME...]
#
# SECONDS per harness (600 by default), or N executions each (--runs 10000000 for ten
# million). NAMEs pick harnesses (all by default). WF_FUZZ_JOBS=N runs at most N harnesses
# at a time (the number of cores by default); WF_FUZZ_BUILD=DIR uses an already built tree
# instead of building the preset.
#
# Each harness keeps what it finds in build/fuzz/hunt/NAME/ (read again by the next hunt,
# never the tree's corpus) and its log in build/fuzz/hunt/NAME.log; a fault stops that
# harness and leaves its input as build/fuzz/hunt/NAME-crash-… (or timeout-, leak-, oom-).
# Ends with a table of the harnesses: executions, time, new inputs, faults and the seed,
# which `-seed=N` repeats. Exits with 1 when any harness found a fault.
set -eu
cd "$(dirname "$0")/.."

usage() {
  echo "usage: tools/fuzz-hunt.sh [SECONDS | --runs N] [NAME...]" >&2
  exit 2
}

seconds=600
runs=""
if [ $# -gt 0 ]; then
  case "$1" in
    --runs)
      [ $# -ge 2 ] || usage
      case "$2" in '' | *[!0-9]*) usage ;; esac
      runs=$2
      shift 2
      ;;
    -h | --help) usage ;;
    -*) usage ;;
    *[!0-9]*) ;;
    *)
      seconds=$1
      shift
      ;;
  esac
fi

. tools/fuzz-harnesses.sh
for name in $names; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "fuzz-hunt: no harness $name in $build/fuzz" >&2
    exit 2
  fi
done

work=$build/hunt
mkdir -p "$work"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs_max=${WF_FUZZ_JOBS:-$(nproc)}

count_files() {
  find "$1" -maxdepth 1 -type f | wc -l
}

# Runs one harness and writes its line of the table to NAME.result.
hunt() {
  local name=$1
  local corpus=$work/$name
  local log=$work/$name.log
  mkdir -p "$corpus"
  local before
  before=$(count_files "$corpus")
  local limit=(-max_total_time="$seconds")
  local bound=$((seconds * 2 + 120))
  if [ -n "$runs" ]; then
    limit=(-runs="$runs")
    bound=0 # no bound but libFuzzer's own -timeout per input
  fi
  local start status=0
  start=$(date +%s%N)
  timeout "$bound" "$build/fuzz/fuzz_$name" "${limit[@]}" -seed=0 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="fuzz/dict/$name.dict" \
    -artifact_prefix="$work/$name-" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  local took executed seed fault="none"
  took=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.0f s", (b - a) / 1e9 }')
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  seed=$(sed -n 's/^INFO: Seed: *//p' "$log" | head -n 1)
  if [ "$status" -ne 0 ]; then
    local unit
    unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    fault="1 (status $status${unit:+, $unit})"
  fi
  # A fault may stop the run before libFuzzer writes its statistics: the last progress line.
  if [ -z "$executed" ]; then
    executed=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "${executed:-0}" "$took" \
    "$(($(count_files "$corpus") - before))" "$fault" "${seed:-?}" >"$work/$name.result"
}

trap 'kill $(jobs -p) 2>/dev/null; exit 130' INT TERM

if [ -n "$runs" ]; then
  echo "fuzz-hunt: $runs executions per harness, up to $jobs_max at a time; logs in $work"
else
  echo "fuzz-hunt: $seconds s per harness, up to $jobs_max at a time; logs in $work"
fi
for name in $names; do
  rm -f "$work/$name.result"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do
    wait -n || true
  done
  hunt "$name" &
done
wait

{
  printf 'harness\texecutions\ttime\tnew inputs\tfaults\tseed\n'
  for name in $names; do
    if [ -f "$work/$name.result" ]; then
      cat "$work/$name.result"
    else
      printf '%s\t?\t?\t?\tno result\t?\n' "$name"
    fi
  done
} | awk -F '\t' '
  { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  NF > columns { columns = NF }
  END {
    for (r = 1; r <= NR; ++r) {
      line = ""
      for (i = 1; i <= columns; ++i) line = line sprintf(i < columns ? "%-" (width[i] + 2) "s" : "%s", cell[r, i])
      print line
    }
  }'


faults=0
for name in $names; do
  if [ ! -f "$work/$name.result" ] || [ "$(cut -f5 "$work/$name.result")" != none ]; then
    echo "fuzz-hunt: a fault or no result for $name; see $work/$name.log" >&2
    faults=1
  fi
done
[ "$faults" -eq 0 ]
