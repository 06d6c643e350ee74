#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the running program costs beside its floor, the two screen reads alone at 20 Hz
# (bench/floor.cpp; on Linux also the same reads on a Qt timer, bench/qt_floor.cpp), measured in
# the same session: the CPU (% of one core) of the program and of the X server (and under Wine of
# the Wine server, which does part of a Windows program's work) with the pointer still, moving
# every 50 ms over one colour (only the position changes), and moving every 50 ms over a
# gradient (every value changes), and the resident memory. The Linux program, then the
# Windows one under Wine beside the floor built for Windows, each under one private Xvfb and
# openbox; ROUNDS rounds that alternate floors and programs, then the medians and the ratios.
#   bench/idle.sh [seconds [rounds]]      (default 10 s for each phase, 3 rounds)
# With HORONE_BEFORE naming another built tree (a worktree of an earlier commit, built with
# cmake --preset linux and windows), its two programs run in each round too, for a before and
# after in one session.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source bench/phases.sh
seconds=${1:-10}
rounds=${2:-3}

build_both horone_floor horone_qt_floor horone_backdrop
cmake --build --preset windows --target horone_floor >/dev/null

stop_signal=KILL
start_session wine
# Black above the middle of the screen, a gradient below it.
build/linux/bench/horone_backdrop

# The run time of a process's threads, in nanoseconds: finer than /proc's clock ticks, which
# are a fifth of the floor in a 10 s phase.
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%.0f", sum}'; }
# Resident memory in KiB: now (VmRSS) or at its peak (VmHWM).
memory() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
now() { date +%s.%N; }
# percent NANOSECONDS START END: CPU used over the wall time from START to END.
percent() {
    awk -v used="$1" -v start="$2" -v end="$3" 'BEGIN {printf "%.3f", used / 1e7 / (end - start)}'
}

results=$(mktemp)
trap 'rm -f "$results"; stop_session' EXIT

# The Wine server of the session's prefix, which does part of the Windows programs' work.
wine_server=
for pid in $(pgrep -u "$(id -u)" wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
        wine_server=$pid
    fi
done
[ -n "$wine_server" ] || { echo "no Wine server of $WINEPREFIX" >&2; exit 1; }

# measure NAME PHASE: one phase of the running program; appends "NAME PHASE program server
# wine-server", the last 0 for a Linux program.
measure() {
    local name=$1 phase=$2 program_before server_before wine_before start end
    program_before=$(cpu "$program_pid")
    server_before=$(cpu "$xvfb_pid")
    wine_before=$(cpu "$wine_server")
    start=$(now)
    move_through "$phase" "$seconds"
    end=$(now)
    local wine_used=0
    [[ $name != wine* ]] || wine_used=$(($(cpu "$wine_server") - wine_before))
    echo "$name $phase $(percent $(($(cpu "$program_pid") - program_before)) "$start" "$end")" \
        "$(percent $(($(cpu "$xvfb_pid") - server_before)) "$start" "$end")" \
        "$(percent "$wine_used" "$start" "$end")" >>"$results"
}

# run NAME COMMAND...: starts the program, lets it settle, measures the three phases.
run() {
    local name=$1
    shift
    start_program "$@"
    sleep 3
    local phase
    for phase in "${phases[@]}"; do
        measure "$name" "$phase"
    done
    if [[ $name != *floor ]]; then
        echo "$name $(memory "$program_pid" VmRSS) $(memory "$program_pid" VmHWM)" >>"$results.memory"
    fi
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

echo "$(date -u +%F), $(nproc) cores, $rounds rounds of ${seconds} s phases"
before=${HORONE_BEFORE:-}
for ((round = 1; round <= rounds; round++)); do
    run floor build/linux/bench/horone_floor
    run qt-floor build/linux/bench/horone_qt_floor
    [ -z "$before" ] || run linux-before "$before/build/linux/horone"
    run linux build/linux/horone
    run wine-floor wine build/windows/bench/horone_floor.exe
    [ -z "$before" ] || run wine-before wine "$before/build/windows/horone.exe"
    run wine wine build/windows/horone.exe
done

# The medians of each program and phase, and the program's over its floor's.
awk -v names="linux${before:+ linux-before} wine${before:+ wine-before}" '
    function median(list, n,    sorted, i, j, t) {
        for (i = 1; i <= n; i++) sorted[i] = list[i]
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
                t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
            }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    FILENAME ~ /memory$/ { rss[$1] = $2; peak[$1] = $3; next }
    {
        key = $1 " " $2
        n[key]++
        program[key, n[key]] = $3; server[key, n[key]] = $4; wine[key, n[key]] = $5
        all[key] = all[key] " " $3 "/" $4
        all_wine[key] = all_wine[key] " " $5
    }
    END {
        qt = "qt-floor"
        count = split(names, name_list, " ")
        split("still colour gradient", phases, " ")
        title["still"] = "pointer still"
        title["colour"] = "moving over one colour"
        title["gradient"] = "moving over a gradient"
        for (k = 1; k <= count; k++) {
            name = name_list[k]
            floor = name ~ /^wine/ ? "wine-floor" : "floor"
            printf "%s (program / X server, %% of a core; each round, then the median)\n", name
            for (p = 1; p <= 3; p++) {
                phase = phases[p]
                split("", a); split("", b); split("", c); split("", d)
                for (i = 1; i <= n[name " " phase]; i++) {
                    a[i] = program[name " " phase, i]; b[i] = server[name " " phase, i]
                    c[i] = program[floor " " phase, i]; d[i] = server[floor " " phase, i]
                }
                m = n[name " " phase]
                mp = median(a, m); ms = median(b, m); fp = median(c, m); fs = median(d, m)
                ratio_program = fp > 0 ? sprintf("%.2f", mp / fp) : "-"
                ratio_server = fs > 0 ? sprintf("%.2f", ms / fs) : "-"
                printf "  %-23s program %5.2f / %5.2f  floor %5.2f / %5.2f  ratio %s / %s\n",
                    title[phase] ":", mp, ms, fp, fs, ratio_program, ratio_server
                printf "  %-23s program:%s  floor:%s\n", "", all[name " " phase], all[floor " " phase]
                if (name ~ /^linux/) {
                    split("", e)
                    for (i = 1; i <= m; i++) e[i] = program[qt " " phase, i]
                    qp = median(e, m)
                    ratio_qt = qp > 0 ? sprintf("%.2f", mp / qp) : "-"
                    printf "  %-23s Qt floor %5.2f, program / Qt floor %s; Qt floor:%s\n", "",
                        qp, ratio_qt, all[qt " " phase]
                } else {
                    split("", e); split("", f)
                    for (i = 1; i <= m; i++) {
                        e[i] = wine[name " " phase, i]; f[i] = wine[floor " " phase, i]
                    }
                    wp = median(e, m); wf = median(f, m)
                    ratio_wine = wf > 0 ? sprintf("%.2f", wp / wf) : "-"
                    printf "  %-23s Wine server %5.2f, floor %5.2f, ratio %s; program:%s  floor:%s\n",
                        "", wp, wf, ratio_wine, all_wine[name " " phase], all_wine[floor " " phase]
                }
            }
            printf "  resident %s KiB, peak %s KiB (last round)\n", rss[name], peak[name]
        }
    }' "$results.memory" "$results"
rm -f "$results.memory"
