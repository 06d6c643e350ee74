# SPDX-License-Identifier: MIT
# The three phases that the benchmark scripts run a program through, with the backdrop of
# horone_backdrop: black above the middle of the screen, a gradient below it.

phases=(still colour gradient)
declare -A phase_title=([still]="pointer still" [colour]="moving over one colour"
    [gradient]="moving over a gradient")

# move_through PHASE SECONDS: the pointer still, or moved every 50 ms over the black (only the
# position changes) or diagonally over the gradient (every value changes), right of the window,
# which the desktop centres. One xdotool for the whole phase, so that only its moves reach the
# server.
move_through() {
    local moves=() i
    case $1 in
    still) sleep "$2" ;;
    colour)
        for ((i = 0; i < $2 * 20; i++)); do
            moves+=(mousemove $((900 + i % 200)) 300 sleep 0.05)
        done
        xdotool "${moves[@]}"
        ;;
    gradient)
        for ((i = 0; i < $2 * 20; i++)); do
            moves+=(mousemove $((900 + i % 200)) $((600 + i % 200)) sleep 0.05)
        done
        xdotool "${moves[@]}"
        ;;
    esac
}
