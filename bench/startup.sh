#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time, from exec to the first painted window: a Qt program with one label (the floor,
# bench/label.cpp), the Linux program, then the Windows one under Wine, each started RUNS times
# under one private Xvfb and openbox, the floor and the Linux program in turns; prints every run,
# the medians and the Linux program's over the floor's.
#   bench/startup.sh [runs]      (default 11)
# With HORONE_BEFORE naming another built tree, as for bench/idle.sh, its Linux program starts in
# the same turns.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
runs=${1:-11}

build_both horone_startup horone_label

start_session wine

echo "$(date -u +%F), $(nproc) cores"
before=${HORONE_BEFORE:-}
floor=()
program=()
earlier=()
started() { build/linux/bench/horone_startup 1 "$1" | awk '/^median/ {print $(NF - 1)}'; }
for ((run = 1; run <= runs; run++)); do
    floor+=("$(started build/linux/bench/horone_label)")
    program+=("$(started build/linux/horone)")
    line=$(printf 'run %2d: one label %7.1f ms, the program %7.1f ms' "$run" "${floor[-1]}" \
        "${program[-1]}")
    if [ -n "$before" ]; then
        earlier+=("$(started "$before/build/linux/horone")")
        line+=$(printf ', before %7.1f ms' "${earlier[-1]}")
    fi
    echo "$line"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
floor_median=$(median "${floor[@]}")
program_median=$(median "${program[@]}")
awk -v runs="$runs" -v floor="$floor_median" -v program="$program_median" 'BEGIN {
    printf "median of %d: one label %.1f ms, the program %.1f ms, ratio %.2f\n", runs, floor,
        program, program / floor }'
if [ -n "$before" ]; then
    awk -v floor="$floor_median" -v program="$(median "${earlier[@]}")" 'BEGIN {
        printf "before: %.1f ms, ratio %.2f\n", program, program / floor }'
fi
echo "Windows under Wine (build/windows/horone.exe), the Wine server already running"
build/linux/bench/horone_startup "$runs" wine build/windows/horone.exe
