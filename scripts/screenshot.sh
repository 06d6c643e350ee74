#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/horone-linux.png: the program under Xvfb and openbox with the pointer over a
# coloured square and a few captured lines in its list.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

ensure_packages "${build_packages[@]}" "${test_packages[@]}" imagemagick x11-xserver-utils
cmake --preset linux >/dev/null
cmake --build --preset linux --target horone

xvfb_pid=
wm_pid=
program_pid=
trap '[ -n "$program_pid" ] && kill "$program_pid"; [ -n "$wm_pid" ] && kill "$wm_pid";
      [ -n "$xvfb_pid" ] && kill "$xvfb_pid"; wait 2>/dev/null || true' EXIT
start_xvfb
start_wm
xsetroot -solid '#3A6EA5'
build/linux/horone &
program_pid=$!
window=$(xdotool search --sync --pid "$program_pid" --name 'V11\.5\.22' | head -n 1)
xdotool mousemove 200 300
sleep 0.3
xdotool keydown Control_L
sleep 0.25
xdotool keyup Control_L
sleep 0.3
mkdir -p docs
# The window with its frame, cut from the whole screen.
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
import -window root -crop "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))" \
    +repage docs/horone-linux.png
echo "docs/horone-linux.png"
