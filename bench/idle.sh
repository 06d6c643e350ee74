#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the running program costs: its CPU (% of one core) and the X server's, with the pointer
# still for 20 s and then moving every 50 ms for 20 s, and its resident memory, steady and peak.
# Runs the Linux program, then the Windows one under Wine, each under a private Xvfb and openbox.
#   bench/idle.sh [seconds]      (default 20 for each phase)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
seconds=${1:-20}

build_both

stop_signal=KILL
start_session wine

ticks=$(getconf CLK_TCK)
# User and system time of a process, in clock ticks.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Resident memory in KiB: now (VmRSS) or at its peak (VmHWM).
memory() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
now() { date +%s.%N; }
# percent TICKS START END: CPU used over the wall time from START to END.
percent() {
    awk -v used="$1" -v ticks="$ticks" -v start="$2" -v end="$3" \
        'BEGIN {printf "%.2f", 100 * used / ticks / (end - start)}'
}

# measure NAME: one phase of the running program.
measure() {
    local name=$1 program_before server_before start end
    program_before=$(cpu "$program_pid")
    server_before=$(cpu "$xvfb_pid")
    start=$(now)
    if [ "$name" = moving ]; then
        # One xdotool for the whole phase, so that only its moves reach the server.
        local moves=() i
        for ((i = 0; i < seconds * 20; i++)); do
            moves+=(mousemove $((300 + i % 200)) 300 sleep 0.05)
        done
        xdotool "${moves[@]}"
    else
        sleep "$seconds"
    fi
    end=$(now)
    printf '  %-15s program %s %%, X server %s %%, resident %s KiB\n' "pointer $name:" \
        "$(percent $(($(cpu "$program_pid") - program_before)) "$start" "$end")" \
        "$(percent $(($(cpu "$xvfb_pid") - server_before)) "$start" "$end")" \
        "$(memory "$program_pid" VmRSS)"
}

# run LABEL COMMAND...: starts the program, lets it settle, measures both phases.
run() {
    local label=$1
    shift
    xdotool mousemove 300 300
    "$@" 2>/dev/null &
    program_pid=$!
    sleep 5
    echo "$label"
    measure still
    measure moving
    echo "  peak resident $(memory "$program_pid" VmHWM) KiB"
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

echo "$(date -u +%F), $(nproc) cores, ${seconds} s each phase"
run "Linux (build/linux/horone)" build/linux/horone
run "Windows under Wine (build/windows/horone.exe)" wine build/windows/horone.exe
