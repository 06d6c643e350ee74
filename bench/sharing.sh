#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the program's screen sharing costs the desktop on Wayland (see bench/sharing.cpp): in a
# headless GNOME session of the script's own, on one 1280x1024 monitor and then on one 3840x2160
# monitor. With --before COMMIT, that commit's program is built too and takes turns with this
# tree's in the same sessions. With --profile DIR, each phase of the first round runs once more
# under perf, its profile of mutter kept in DIR, and the shared objects that took most of
# mutter's time in each are printed at the end. With --release trixie the whole benchmark runs in
# a fresh Debian 13 root (GNOME 48), as scripts/fresh-root.sh makes one (as root); its profiles
# then go with the root, and only the printed summary stays.
#   bench/sharing.sh [--release trixie] [--before COMMIT] [--profile DIR] [SECONDS [ROUNDS]]
#                                       (default 10 s phases, 3 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --release ]; then
    release=$2
    shift 2
    exec scripts/fresh-root.sh --release "$release" --command "bench/sharing.sh $*"
fi
source scripts/common.sh
before=
if [ "${1:-}" = --before ]; then
    ensure_packages git
    before=$(git rev-parse --verify "$2^{commit}")
    shift 2
fi
profiles=
if [ "${1:-}" = --profile ]; then
    profiles=$(realpath -m "$2")
    shift 2
fi
seconds=${1:-10}
rounds=${2:-3}
ensure_packages "${gnome_packages[@]}"
build_linux horone_sharing_bench
if [ -n "$profiles" ]; then
    ensure_packages linux-perf
    mkdir -p "$profiles"
    export HORONE_PROFILES=$profiles
fi
programs=(after=build/linux/horone)
if [ -n "$before" ]; then
    # The other commit's sources alone, built beside this tree's.
    rm -rf build/before
    mkdir -p build/before/source
    git archive "$before" | tar -x -C build/before/source
    cmake -S build/before/source -B build/before/linux -G Ninja -DCMAKE_BUILD_TYPE=Release \
        >/dev/null
    cmake --build build/before/linux --target horone >/dev/null
    programs=(before=build/before/linux/horone "${programs[@]}")
fi

trap stop_desktop EXIT
for size in 1280x1024 3840x2160; do
    start_gnome "$size"
    echo "$(date -u +%F), $(nproc) cores, $(mutter --version | head -n 1) headless"
    # mutter is the fourth process that start_gnome starts.
    build/linux/bench/horone_sharing_bench "${desktop_pids[3]}" "$seconds" "$rounds" \
        "${programs[@]}"
    stop_desktop
done
if [ -n "$profiles" ]; then
    for profile in "$profiles"/*.data; do
        echo "== mutter's time by shared object: ${profile##*/}"
        # A still phase may have no sample at all.
        perf report -i "$profile" --no-children --sort dso --stdio -g none 2>/dev/null |
            grep -v '^#' | grep . | head -n 6 || true
        echo "   mutter's main thread, with what it called (named functions, the loop left out):"
        perf report -i "$profile" --comm mutter --children --sort symbol --stdio -g none \
            2>/dev/null | grep -v '^#' | grep -v '\] 0x' | grep . |
            grep -Ev 'libc_start|main_loop|g_main_|ffi_call|SYSCALL|do_syscall' | head -n 12 || true
    done
fi
