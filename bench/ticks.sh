#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# User-space instructions per sampling tick, as callgrind counts them: steady on a noisy
# machine, where CPU time is not. The Linux program beside its floors (horone_floor, the two
# screen reads alone; horone_qt_floor, the same on a Qt timer beside a shown window), each under
# callgrind through the three phases of bench/phases.sh under a private Xvfb and openbox. A
# phase's count is everything the process ran in it, event loop included, over the ticks that
# read the pointer in it, after a warm-up over the gradient.
#   bench/ticks.sh [seconds]      (default 10 s for each phase)
# With HORONE_BEFORE naming another built tree, as for bench/idle.sh, its program runs too;
# with HORONE_PROFILES naming a folder, each program's phases are kept there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source bench/phases.sh
seconds=${1:-10}
ensure_packages valgrind
build_linux horone_floor horone_qt_floor horone_backdrop

start_session
build/linux/bench/horone_backdrop
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_session' EXIT

# ticks DUMP: the calls of the pointer read in a callgrind dump, once a tick in every program.
ticks() {
    awk '
        /^c?fn=\([0-9]+\) / {
            id = substr($1, index($1, "(")); name[id] = $0; sub(/^[^ ]+ /, "", name[id])
        }
        /^cfn=/ { id = substr($1, index($1, "(")); read = name[id] ~ /^screen::GetCursorPos\(/ }
        /^calls=/ && read { split($1, call, "="); sum += call[2]; read = 0 }
        END { print sum + 0 }' "$1"
}

# dump_of PHASE: the running program's dump at the end of that phase.
dump_of() { grep -l "^desc: Trigger: .*$1" "$work/$name.$program_pid".* | head -n 1; }

echo "$(date -u +%F), $(nproc) cores, ${seconds} s phases, instructions per tick"
# run NAME COMMAND...: the command under callgrind, counted phase by phase.
run() {
    local name=$1
    shift
    xdotool mousemove 1000 300
    valgrind --tool=callgrind --callgrind-out-file="$work/$name.%p" "$@" 2>"$work/$name.log" &
    program_pid=$!
    # Under callgrind the start takes seconds; a program is ready once it has read the pointer.
    local tries
    for tries in $(seq 120); do
        callgrind_control -d "$program_pid" >/dev/null 2>&1 || true
        if [ "$(cat "$work/$name.$program_pid".* 2>/dev/null | ticks /dev/stdin)" -gt 0 ]; then
            break
        fi
        sleep 1
    done
    # Two seconds over the gradient first, so that the phases count ticks, not the first
    # drawing of each glyph at each place.
    move_through gradient 2
    local phase dump line=$name
    for phase in "${phases[@]}"; do
        callgrind_control -z "$program_pid" >/dev/null 2>&1
        move_through "$phase" "$seconds"
        callgrind_control -d "$phase" "$program_pid" >/dev/null 2>&1
        dump=$(dump_of "$phase")
        local total count
        total=$(awk '/^summary:/ {print $2}' "$dump")
        count=$(ticks "$dump")
        line+=$(awk -v total="$total" -v count="$count" -v phase="$phase" \
            'BEGIN {printf "  %s %.1f K (%d ticks)", phase, count ? total / count / 1000 : 0, count}')
    done
    echo "$line"
    # HORONE_PROFILES keeps the phases' dumps, for callgrind_annotate.
    if [ -n "${HORONE_PROFILES:-}" ]; then
        mkdir -p "$HORONE_PROFILES"
        for phase in "${phases[@]}"; do
            cp "$(dump_of "$phase")" "$HORONE_PROFILES/$name.$phase.callgrind"
        done
    fi
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    rm -f "$work/$name".*
}

run floor build/linux/bench/horone_floor
run qt-floor build/linux/bench/horone_qt_floor
[ -z "${HORONE_BEFORE:-}" ] || run linux-before "$HORONE_BEFORE/build/linux/horone"
run linux build/linux/horone
