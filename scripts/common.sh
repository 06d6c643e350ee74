# SPDX-License-Identifier: MIT
# Shared by ./run and ./test: the Debian packages each needs, installed when missing.

# Building the Linux program.
build_packages=(cmake ninja-build g++ libx11-dev libxrandr-dev qt6-base-dev fonts-ipafont-gothic
    fonts-ipafont-mincho)
# Building the Windows program and running its tests under Wine.
windows_packages=(g++-mingw-w64-x86-64 googletest wine wine64)
# Running the tests and benchmarks; making and checking the packages.
test_packages=(libgtest-dev libbenchmark-dev libxres-dev libxtst-dev xvfb openbox x11-utils xdotool
    xclip clang-format dpkg-dev desktop-file-utils unzip)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# Builds the Linux program (with any further Linux targets named), as the scripts run it.
build_linux() {
    ensure_packages "${build_packages[@]}" "${test_packages[@]}"
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target horone "$@" >/dev/null
}

# The same, and the Windows program.
build_both() {
    ensure_packages "${windows_packages[@]}"
    build_linux "$@"
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target horone >/dev/null
}

# Starts Xvfb on a free display number and sets DISPLAY and xvfb_pid; the caller stops it.
start_xvfb() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$numberFile" 2>/dev/null &
    xvfb_pid=$!
    local tries
    for tries in $(seq 100); do
        [ -s "$numberFile" ] && break
        sleep 0.1
    done
    if [ ! -s "$numberFile" ]; then
        echo "Xvfb did not start" >&2
        rm -f "$numberFile"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$numberFile")"
    rm -f "$numberFile"
}

# Starts openbox on DISPLAY and sets wm_pid; returns once it manages the screen.
start_wm() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    local tries
    for tries in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "openbox did not start" >&2
    return 1
}

# Makes a fresh Wine prefix for the tests, with the Japanese faces mapped to the IPA fonts, and
# keeps its wineserver running; sets WINEPREFIX and WINEDEBUG. stop_wine removes it again.
start_wine() {
    export WINEPREFIX WINEDEBUG=-all
    WINEPREFIX=$(mktemp -d /tmp/horone-wine-XXXXXX)
    made_wineprefix=$WINEPREFIX
    # The server first, so that everything after it shares the one that stays.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i >/dev/null 2>&1
    local fonts
    fonts="$WINEPREFIX/fonts.reg"
    iconv -f UTF-8 -t UTF-16 tests/wine/fonts.reg >"$fonts"
    wine regedit /S "$(winepath -w "$fonts" 2>/dev/null)" >/dev/null 2>&1
}

# Only the prefix that start_wine made, never one the user's environment names.
made_wineprefix=
stop_wine() {
    [ -n "$made_wineprefix" ] || return 0
    WINEPREFIX=$made_wineprefix wineserver -k 2>/dev/null || true
    rm -rf "$made_wineprefix"
    made_wineprefix=
}

# A private session for a script: Xvfb, openbox, a runtime folder for Qt and, with "wine", a
# Wine prefix; stop_session, run when the script exits, stops and removes them all.
made_runtime=
start_session() {
    trap stop_session EXIT
    start_xvfb
    start_wm
    made_runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR=$made_runtime
    if [ "${1:-}" = wine ]; then
        start_wine
    fi
}

# Prints the window of the program with that process id once the window manager has framed it
# (a minute at most: Wine's first start in a fresh prefix takes seconds).
program_window() {
    local pid=$1 candidate tries
    for tries in $(seq 300); do
        for candidate in $(xdotool search --pid "$pid" 2>/dev/null); do
            if xprop -id "$candidate" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
                echo "$candidate"
                return 0
            fi
        done
        sleep 0.2
    done
    echo "the program's window did not appear" >&2
    return 1
}

# What a script started; stop_session stops it all, the program first so that it never sees
# its display vanish (with stop_signal, TERM unless the script sets another).
xvfb_pid=
wm_pid=
program_pid=
stop_session() {
    if [ -n "$program_pid" ]; then
        kill -"${stop_signal:-TERM}" "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    stop_wine
    [ -n "$made_runtime" ] && rm -rf "$made_runtime"
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
}
