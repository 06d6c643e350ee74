#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time, from exec to the first painted window: a Qt program with one label (the floor,
# bench/label.cpp), the Linux program, then the Windows one under Wine, each started RUNS times
# under one private Xvfb and openbox, the floor and the Linux program in turns; prints every run,
# the medians and the Linux program's over the floor's.
#   bench/startup.sh [runs]      (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
runs=${1:-11}

build_both horone_startup horone_label

start_session wine

echo "$(date -u +%F), $(nproc) cores"
floor=()
program=()
for ((run = 1; run <= runs; run++)); do
    floor+=("$(build/linux/bench/horone_startup 1 build/linux/bench/horone_label |
        awk '/^median/ {print $(NF - 1)}')")
    program+=("$(build/linux/bench/horone_startup 1 build/linux/horone |
        awk '/^median/ {print $(NF - 1)}')")
    printf 'run %2d: one label %7.1f ms, the program %7.1f ms\n' "$run" "${floor[-1]}" \
        "${program[-1]}"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
floor_median=$(median "${floor[@]}")
program_median=$(median "${program[@]}")
awk -v runs="$runs" -v floor="$floor_median" -v program="$program_median" 'BEGIN {
    printf "median of %d: one label %.1f ms, the program %.1f ms, ratio %.2f\n", runs, floor,
        program, program / floor }'
echo "Windows under Wine (build/windows/horone.exe), the Wine server already running"
build/linux/bench/horone_startup "$runs" wine build/windows/horone.exe
