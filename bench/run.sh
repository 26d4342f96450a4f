#!/bin/sh
# Speed of the simulator on the GPU study, by hand (`make bench`); never part
# of the tests. Prints the best wall-clock and CPU time of a few long runs
# and, when valgrind is installed, the instructions executed per firing,
# which unlike times repeat exactly from run to run.
#
#   bench/run.sh [gpusim] [replications] [runs]
set -eu
GPUSIM=${1:-build/gpusim}
REPS=${2:-200000}
RUNS=${3:-3}
FIRINGS_PER_REP=56   # one replication of the GPU study fires 56 activities

if [ ! -x "$GPUSIM" ]; then
  echo "no executable $GPUSIM (build it with: make build)" >&2
  exit 1
fi
if ! /usr/bin/env time -f "" true 2>/dev/null; then
  echo "GNU time is needed (package: time)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

best=""
i=0
while [ "$i" -lt "$RUNS" ]; do
  if ! /usr/bin/env time -f "%e %U" -o "$tmp/time" "$GPUSIM" -N "$REPS" -a "$tmp/out.csv" \
      >/dev/null 2>"$tmp/err"; then
    cat "$tmp/err" >&2
    exit 1
  fi
  t=$(cut -d' ' -f1 "$tmp/time")
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then
    best=$t
    cpu=$(cut -d' ' -f2 "$tmp/time")
  fi
  i=$((i + 1))
done
firings=$((REPS * FIRINGS_PER_REP))
echo "$GPUSIM -N $REPS: best of $RUNS runs ${best} s wall, ${cpu} s CPU," \
  "$(echo "scale=1; $best * 1000000000 / $firings" | bc) ns per firing"

if command -v valgrind >/dev/null 2>&1; then
  CG_REPS=3000
  valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" "$GPUSIM" -N "$CG_REPS" \
    >/dev/null 2>"$tmp/cg.log"
  ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/cg.log")
  echo "$GPUSIM -N $CG_REPS under callgrind: $ir instructions," \
    "$((ir / (CG_REPS * FIRINGS_PER_REP))) per firing"
fi
