#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whether a change kept the window's look: the programs of another built tree (HORONE_BEFORE, as
# for bench/idle.sh) and of this one, Linux and under Wine, shot in the same scenes under one
# Xvfb and openbox with the backdrop of horone_backdrop, and compared pixel for pixel: the
# pointer still over black, over the gradient, after captures, with the focus in an edit and in
# the list. Prints the pixels that differ in each scene; exits 1 where any do. The shots stay
# in the folder named by HORONE_SHOTS, if set.
#   HORONE_BEFORE=DIR bench/looks.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
source bench/phases.sh
before=${HORONE_BEFORE:?name a built tree to compare with in HORONE_BEFORE}
ensure_packages imagemagick
build_both horone_backdrop

stop_signal=KILL
start_session wine
build/linux/bench/horone_backdrop
shots=${HORONE_SHOTS:-$(mktemp -d)}
mkdir -p "$shots"

# shoot_scenes NAME COMMAND...: the program's client area in every scene, as NAME.SCENE.png.
shoot_scenes() {
    local name=$1
    shift
    start_program "$@"
    local window
    window=$(program_window "$program_pid")
    sleep 1
    shot() { sleep 0.3; import -window "$window" "$shots/$name.$1.png"; }
    shot black
    xdotool mousemove 1000 700
    shot gradient
    xdotool keydown Control_L sleep 0.3 keyup Control_L
    shot captures
    # The focus in Edit1 and then in the list, each shot just after the click, while its caret
    # shows.
    local x y
    read -r x y < <(xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
    xdotool mousemove $((x + 100)) $((y + 88)) click 1 mousemove 1000 700
    sleep 0.1
    import -window "$window" "$shots/$name.edit.png"
    xdotool mousemove $((x + 60)) $((y + 250)) click 1 mousemove 1000 700
    sleep 0.1
    import -window "$window" "$shots/$name.list.png"
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
}

# differing PROGRAM SCENE: the pixels that differ between the two programs' shots.
differing() {
    compare -metric AE "$shots/$1-before.$2.png" "$shots/$1.$2.png" "$shots/$1.$2.diff.png" 2>&1 ||
        true
}

scenes=(black gradient captures edit list)
status=0
# run PROGRAM BEFORE_COMMAND AFTER_COMMAND: both shot, then compared. Ctrl held for three of the
# key timer's intervals captures three lines, now and then two or four; where the shots
# differ, both are shot again, up to three times.
run() {
    local program=$1 before_command=$2 after_command=$3 attempt scene same
    for attempt in 1 2 3; do
        shoot_scenes "$program-before" $before_command
        shoot_scenes "$program" $after_command
        same=1
        for scene in "${scenes[@]}"; do
            [ "$(differing "$program" "$scene")" = 0 ] || same=
        done
        [ -z "$same" ] || break
    done
    for scene in "${scenes[@]}"; do
        echo "$program $scene: $(differing "$program" "$scene") pixels differ (attempt $attempt)"
    done
    [ -n "$same" ] || status=1
}

run linux "$before/build/linux/horone" build/linux/horone
run wine "wine $before/build/windows/horone.exe" "wine build/windows/horone.exe"
exit $status
