#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time, from exec to the first painted window: the Linux program, then the Windows one
# under Wine, each started RUNS times under a private Xvfb and openbox; prints every run and the
# medians.
#   bench/startup.sh [runs]      (default 11)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
runs=${1:-11}

build_both horone_startup

start_session wine

echo "$(date -u +%F), $(nproc) cores"
echo "Linux (build/linux/horone)"
build/linux/bench/horone_startup "$runs" build/linux/horone
echo "Windows under Wine (build/windows/horone.exe), the Wine server already running"
build/linux/bench/horone_startup "$runs" wine build/windows/horone.exe
