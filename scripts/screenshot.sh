#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/horone-linux.png and docs/horone-wine.png: the Linux program, and the Windows
# program under Wine, each under Xvfb and openbox with the pointer over a coloured desktop and a
# few captured lines in its list.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages imagemagick x11-xserver-utils
build_both

# Wine's launcher does not always pass TERM on.
stop_signal=KILL
start_session wine
xsetroot -solid '#3A6EA5'
mkdir -p docs

# shoot OUTPUT COMMAND...: the program's window with its frame, cut from the whole screen.
shoot() {
    local output=$1
    shift
    "$@" 2>/dev/null &
    program_pid=$!
    local window
    window=$(program_window "$program_pid")
    xdotool mousemove 200 300
    sleep 0.5
    xdotool keydown Control_L
    sleep 0.25
    xdotool keyup Control_L
    sleep 0.3
    local x y width height left right top bottom
    read -r x y < <(xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
    read -r width height < <(xwininfo -id "$window" |
        awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS |
        sed 's/.*= //; s/,//g')
    import -window root \
        -crop "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))" \
        +repage "$output"
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    echo "$output"
}

shoot docs/horone-linux.png build/linux/horone
shoot docs/horone-wine.png wine build/windows/horone.exe
