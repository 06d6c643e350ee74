# SPDX-License-Identifier: MIT
# What the benchmark scripts share: starting a program, and the three phases they run it through
# over the backdrop of horone_backdrop, black above the middle of the screen and a gradient
# below it.

phases=(still colour gradient)

# start_program COMMAND...: the command in the background, its errors dropped, with the pointer
# at rest right of the window; program_pid is its process.
start_program() {
    xdotool mousemove 1000 300
    "$@" 2>/dev/null &
    program_pid=$!
}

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
