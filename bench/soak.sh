#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A long run of the real program under a private Xvfb and openbox: the pointer moves all the
# time and Ctrl is held now and then, so that the list grows. Every 30 s it notes the program's
# resident memory and the X resources of its window's connection (xrestop knows a client's
# process by its window; the display tests count the screen services' own connection). At the
# end it reports their slopes, the lines in the list, whatever the program printed, and whether
# the window still answers.
#   bench/soak.sh [minutes]      (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
minutes=${1:-10}

ensure_packages xrestop
build_linux

start_session
work=$XDG_RUNTIME_DIR
build/linux/horone 2>"$work/stderr" &
program_pid=$!
window=$(program_window "$program_pid")
xdotool windowactivate --sync "$window"

# The X resources of the program's window connection: their count and the pixmaps' bytes.
resources() {
    xrestop -b -m 1 | awk -v pid="$program_pid" '
        /^[0-9]+ - / { mine = $0 ~ ("PID: *" pid " ") }
        mine && /^\t(windows|GCs|fonts|pixmaps|pictures|glyphsets|colormaps|passive grabs|cursors|unknowns) *:/ {
            count += $NF
        }
        mine && /pixmap bytes/ { bytes += $NF }
        END { printf "%d %d\n", count, bytes }'
}
resident() { awk '$1 == "VmRSS:" {print $2}' "/proc/$program_pid/status"; }

# The list's lines, copied as a user would: click into it, select all, copy.
listed_lines() {
    xdotool mousemove --window "$window" 60 230 click 1
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null | grep -c '^X-' || true
}

# The pointer wanders over a 400 × 300 field, one step each 50 ms, until stopped.
(
    mover=
    trap 'kill "$mover" 2>/dev/null; exit 0' TERM
    i=0
    while :; do
        moves=()
        for ((j = 0; j < 200; j++, i++)); do
            moves+=(mousemove $((300 + i % 400)) $((200 + (i / 400) % 300)) sleep 0.05)
        done
        xdotool "${moves[@]}" &
        mover=$!
        wait "$mover"
    done
) &
mover_pid=$!

samples=$work/samples
end=$(($(date +%s) + minutes * 60))
next_sample=0
next_capture=$(($(date +%s) + 10))
echo "$(date -u +%F), $(nproc) cores, ${minutes} min"
printf '%8s %14s %12s %14s\n' seconds "resident KiB" "X resources" "pixmap bytes"
start=$(date +%s)
while [ "$(date +%s)" -lt "$end" ]; do
    now=$(date +%s)
    if [ "$now" -ge "$next_sample" ]; then
        read -r count bytes < <(resources)
        line="$((now - start)) $(resident) $count $bytes"
        echo "$line" >>"$samples"
        printf '%8s %14s %12s %14s\n' $line
        next_sample=$((now + 30))
    fi
    if [ "$now" -ge "$next_capture" ]; then
        # Held for half a second: about five lines.
        xdotool keydown Control_L sleep 0.5 keyup Control_L
        next_capture=$((now + 10))
    fi
    sleep 1
done
kill "$mover_pid" 2>/dev/null
wait "$mover_pid" 2>/dev/null || true

# Least-squares slope of column COLUMN against the time, per minute.
slope() {
    awk -v column="$1" '{ x = $1 / 60; y = $column; n++; sx += x; sy += y; sxx += x * x; sxy += x * y }
        END { d = n * sxx - sx * sx; printf "%.1f", d == 0 ? 0 : (n * sxy - sx * sy) / d }' "$samples"
}

lines=$(listed_lines)
# Still answering: the pointer goes to a new place and one capture must name it.
xdotool mousemove 321 123
sleep 0.3
xdotool keydown Control_L sleep 0.3 keyup Control_L
answered=no
xdotool mousemove --window "$window" 60 230 click 1
xdotool key ctrl+a ctrl+c
sleep 0.3
xclip -o -selection clipboard 2>/dev/null | grep -q '^X-321:Y-123 ' && answered=yes

first=$(head -n 1 "$samples" | cut -d' ' -f2)
last=$(tail -n 1 "$samples" | cut -d' ' -f2)
echo "resident memory: $(slope 2) KiB per minute; $first KiB at the start, $last KiB at the end"
echo "X resources: $(slope 3) per minute, pixmap bytes $(slope 4) per minute"
echo "lines in the list: $lines ($(((last - first) * 1024 / (lines > 0 ? lines : 1))) bytes of growth per line)"
echo "window still answering: $answered"
if [ -s "$work/stderr" ]; then
    echo "the program printed:"
    sed 's/^/  /' "$work/stderr"
else
    echo "the program printed nothing"
fi
[ "$answered" = yes ]
