#!/bin/sh
# Speed and memory of the simulator on the GPU study, by hand (`make bench`);
# never part of the tests. Prints, side by side for a run without output,
# with the CSV file (-a) and with the binary file (-b): replications per
# CPU-second and CPU nanoseconds per firing (best of a few runs); then the
# instructions executed per firing under callgrind (these, unlike times,
# repeat exactly from run to run) and the peak resident memory of runs of
# 10^5 and 10^6 replications.
#
#   bench/run.sh [gpusim] [replications] [runs] [baseline gpusim]
#
# With a baseline executable (for instance a build of an earlier commit),
# every figure is also given for it, in the same run on the same machine.
set -eu
GPUSIM=${1:-build/gpusim}
REPS=${2:-200000}
RUNS=${3:-5}
BASELINE=${4:-}
FIRINGS_PER_REP=56   # one replication of the GPU study fires 56 activities
CG_REPS=3000

for exe in "$GPUSIM" $BASELINE; do
  if [ ! -x "$exe" ]; then
    echo "no executable $exe (build it with: make build)" >&2
    exit 1
  fi
done

# bc and GNU time, installed when missing, non-interactively, as .ci/run
# installs what the tests need (as root, or through sudo when it asks no
# password).
missing=""
command -v bc >/dev/null 2>&1 || missing="$missing bc"
/usr/bin/env time -f "" true >/dev/null 2>&1 || missing="$missing time"
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  export DEBIAN_FRONTEND=noninteractive
  if ! { $sudo apt-get update </dev/null && \
         $sudo apt-get install -y --no-install-recommends $missing </dev/null; } >&2; then
    echo "make bench needs these packages:$missing (apt-get install$missing)" >&2
    exit 1
  fi
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# best_cpu EXE ARGS...: the least CPU time (user + system) of RUNS runs.
best_cpu() {
  exe=$1
  shift
  best=""
  i=0
  while [ "$i" -lt "$RUNS" ]; do
    if ! /usr/bin/env time -f "%U %S" -o "$tmp/time" "$exe" "$@" >/dev/null 2>"$tmp/err"; then
      cat "$tmp/err" >&2
      exit 1
    fi
    t=$(awk '{ printf "%.2f", $1 + $2 }' "$tmp/time")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    i=$((i + 1))
  done
  echo "$best"
}

# peak_kb EXE N: peak resident memory (KB) of a run of N replications.
peak_kb() {
  /usr/bin/env time -f "%M" -o "$tmp/mem" "$1" -N "$2" >/dev/null 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  cat "$tmp/mem"
}

# instructions EXE: instructions per firing under callgrind, or "-".
instructions() {
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "-"
    return
  fi
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" "$1" -N "$CG_REPS" \
    >/dev/null 2>"$tmp/cg.log"
  ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/cg.log")
  echo "$((ir / (CG_REPS * FIRINGS_PER_REP)))"
}

report() {
  exe=$1
  label=$2
  none=$(best_cpu "$exe" -N "$REPS")
  csv=$(best_cpu "$exe" -N "$REPS" -a "$tmp/out.csv")
  bin=$(best_cpu "$exe" -N "$REPS" -b "$tmp/out.bin")
  firings=$((REPS * FIRINGS_PER_REP))
  echo "$label: $exe"
  printf "  %-22s %14s %14s %14s\n" "" "no output" "-a (CSV)" "-b (binary)"
  printf "  %-22s %14s %14s %14s\n" "CPU seconds" "$none" "$csv" "$bin"
  rate() { echo "scale=0; $REPS / $1" | bc; }
  ns() { echo "scale=1; $1 * 1000000000 / $firings" | bc; }
  printf "  %-22s %14s %14s %14s\n" "replications/CPU-s" "$(rate "$none")" "$(rate "$csv")" "$(rate "$bin")"
  printf "  %-22s %14s %14s %14s\n" "ns/firing (CPU)" "$(ns "$none")" "$(ns "$csv")" "$(ns "$bin")"
  printf "  %-22s %13s%%\n" "CSV adds" "$(echo "scale=1; ($csv - $none) * 100 / $none" | bc)"
  printf "  %-22s %14s\n" "instructions/firing" "$(instructions "$exe")"
  printf "  %-22s %14s %14s\n" "peak memory (KB)" "-N 100000" "-N 1000000"
  printf "  %-22s %14s %14s\n" "" "$(peak_kb "$exe" 100000)" "$(peak_kb "$exe" 1000000)"
  eval "${3}_none=\$none"
}

echo "GPU study, -N $REPS, best of $RUNS runs; callgrind at -N $CG_REPS"
report "$GPUSIM" "this build" this
if [ -n "$BASELINE" ]; then
  report "$BASELINE" "baseline" base
  echo "replications per CPU-second, this build over the baseline (no output):" \
    "$(echo "scale=2; $base_none / $this_none" | bc)x"
fi
