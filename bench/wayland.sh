#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on Wayland, in a headless GNOME session of the script's own: first sample after
# the user allows sharing, latency from a pointer move to the new colour shown, and the CPU of
# the program and of mutter, still and moving.
#   bench/wayland.sh [seconds]      (default 15 for each phase)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages "${gnome_packages[@]}"
build_linux horone_wayland_bench

trap stop_desktop EXIT
start_gnome
echo "$(date -u +%F), $(nproc) cores, mutter headless on a 1280x1024 virtual monitor"
# mutter is the fourth process that start_gnome starts.
build/linux/bench/horone_wayland_bench "${desktop_pids[3]}" "${1:-15}"
