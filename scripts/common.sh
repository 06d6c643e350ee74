# SPDX-License-Identifier: MIT
# Shared by ./run and ./test: the Debian packages each needs, installed when missing.

# Building the Linux program.
build_packages=(cmake ninja-build g++ pkg-config libx11-dev libxrandr-dev libpipewire-0.3-dev
    libglib2.0-dev qt6-base-dev fonts-ipafont-gothic fonts-ipafont-mincho)
# Building the Windows program and running its tests under Wine.
windows_packages=(g++-mingw-w64-x86-64 googletest wine wine64)
# A headless GNOME session on Wayland for the Wayland tests: mutter with XWayland, PipeWire and
# the desktop portal; the test window is a GTK one, and the desk finds the portal's dialog
# through the accessibility bus (AT-SPI).
# Without what they recommend (a whole GNOME desktop, with its display manager): the tests need
# none of it.
gnome_packages=(mutter xwayland pipewire pipewire-bin wireplumber dbus-daemon dbus-bin
    libglib2.0-bin xdg-desktop-portal xdg-desktop-portal-gnome fuse3 python3-gi python3-gi-cairo
    gir1.2-gtk-3.0 at-spi2-core gir1.2-atspi-2.0)
# A headless KDE Plasma session for the KDE tests: KWin with XWayland and KDE's portal backend
# (their Qt's Wayland platform: Qt 5's for Plasma 5, Qt 6's for Plasma 6, whose KWin also needs
# its plugins and data named); the tests' desk speaks KWin's own Wayland protocols.
kde_packages=(kwin-wayland xdg-desktop-portal-kde qtwayland5 plasma-wayland-protocols
    libwayland-dev libwayland-bin)
# The Debian release this runs on (Debian 12, bookworm, where none is named).
debian_release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
if [ "$debian_release" = trixie ]; then
    kde_packages=(kwin-wayland kwin-common kwin-data xdg-desktop-portal-kde qt6-wayland
        plasma-wayland-protocols libwayland-dev libwayland-bin)
fi
# Running the tests and benchmarks; making and checking the packages.
test_packages=(libgtest-dev libbenchmark-dev libxres-dev libxtst-dev xvfb openbox x11-utils xdotool
    xinput xclip clang-format dpkg-dev desktop-file-utils unzip man-db lintian appstream libxml2-utils)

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
# its display vanish (with stop_signal, TERM unless the script sets another). It runs as an EXIT
# trap under set -e, so nothing in it may fail: after Ctrl+C, openbox and Xvfb may have ended
# already, as they stop at SIGINT themselves.
xvfb_pid=
wm_pid=
program_pid=
stop_session() {
    if [ -n "$program_pid" ]; then
        kill -"${stop_signal:-TERM}" "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    stop_wine
    if [ -n "$made_runtime" ]; then
        # A desktop portal that something started on the session mounts its documents here.
        if mountpoint -q "$made_runtime/doc"; then
            fusermount3 -u "$made_runtime/doc" 2>/dev/null || true
        fi
        rm -rf "$made_runtime" || true
    fi
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    program_pid= wm_pid= xvfb_pid= made_runtime=
}

# What a headless desktop session needs before its compositor: a runtime folder and session bus
# of its own, PipeWire with WirePlumber, and the session's variables for a desktop of that name
# (GNOME, KDE). Sets desktop_runtime; stop_desktop stops every process on the bus, by its id.
desktop_runtime=
desktop_pids=()
start_desktop_base() {
    # A compositor starts XWayland only where the X sockets' folder is writable by all, as X
    # servers make it; made by the compositor itself, under a umask, it would not be.
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
    desktop_runtime=$(mktemp -d /tmp/horone-desktop-XXXXXX)
    chmod 700 "$desktop_runtime"
    export XDG_RUNTIME_DIR=$desktop_runtime XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=$1
    # No virtual file systems or keyring: nothing the tests use. The accessibility bus stays:
    # the GNOME desk finds the portal dialog's controls through it, as a screen reader does.
    export GIO_USE_VFS=local
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$desktop_runtime/bus"
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
    # What the services it starts (the portal and its backends) write goes to a log of the
    # session's, which the Wayland tests show where one fails.
    dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" \
        >"$desktop_runtime/bus.log" 2>&1 &
    desktop_pids+=($!)
    wait_for_file "$desktop_runtime/bus" || return 1
    pipewire >"$desktop_runtime/pipewire.log" 2>&1 &
    desktop_pids+=($!)
    wait_for_file "$desktop_runtime/pipewire-0" || return 1
    wireplumber >"$desktop_runtime/wireplumber.log" 2>&1 &
    desktop_pids+=($!)
}

# Hands the session's variables to what the bus starts (the portal and its backends).
share_desktop_environment() {
    dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_SESSION_TYPE \
        XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR GIO_USE_VFS
}

# A headless GNOME session of its own: mutter with XWayland on virtual monitors of the sizes
# given (one of 1280x1024 where none is; mutter puts each right of the one before), and the
# desktop portal, which the bus starts when it is first asked. With --scalable first, mutter
# also offers its logical layout mode, in which monitors take fractional scales (an
# experimental feature in mutter 43, read from settings of the session's own). Sets
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (XWayland's) and the session's variables.
start_gnome() {
    local scalable=
    if [ "${1:-}" = --scalable ]; then
        scalable=1
        shift
    fi
    local monitors=() size count=0
    for size in "${@:-1280x1024}"; do
        monitors+=(--virtual-monitor "$size")
        count=$((count + 1))
    done
    start_desktop_base GNOME || return 1
    local settings=()
    if [ -n "$scalable" ]; then
        mkdir -p "$desktop_runtime/config/glib-2.0/settings"
        printf '[org/gnome/mutter]\nexperimental-features=[%s]\n' "'scale-monitor-framebuffer'" \
            >"$desktop_runtime/config/glib-2.0/settings/keyfile"
        settings=(GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$desktop_runtime/config")
    fi
    env "${settings[@]}" MUTTER_DEBUG="${HORONE_MUTTER_DEBUG:-}" mutter --headless --wayland \
        "${monitors[@]}" --wayland-display horone-wayland >"$desktop_runtime/mutter.log" 2>&1 &
    desktop_pids+=($!)
    wait_for_file "$desktop_runtime/horone-wayland" || return 1
    local tries number=
    for tries in $(seq 100); do
        number=$(sed -n 's/.*Using public X11 display :\([0-9]*\).*/\1/p' "$desktop_runtime/mutter.log")
        [ -n "$number" ] && [ -S "/tmp/.X11-unix/X$number" ] && break
        sleep 0.1
    done
    if [ -z "$number" ]; then
        echo "mutter did not start XWayland" >&2
        return 1
    fi
    # Every monitor in mutter's layout before a test counts them: each connector is named
    # twice, as a monitor and in its logical monitor.
    for tries in $(seq 100); do
        [ "$(gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
            --object-path /org/gnome/Mutter/DisplayConfig \
            --method org.gnome.Mutter.DisplayConfig.GetCurrentState 2>/dev/null |
            grep -o "'Meta-[0-9]*'" | wc -l)" -ge $((2 * count)) ] && break
        sleep 0.1
    done
    export WAYLAND_DISPLAY=horone-wayland DISPLAY=":$number"
    XAUTHORITY=$(ls "$desktop_runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    export XAUTHORITY
    share_desktop_environment
}

# A headless KDE Plasma session of its own: KWin on one virtual 1280x1024 monitor with XWayland,
# and KDE's portal backend, which the bus starts when it is first asked. KWin lets the tests'
# desk in (fake input, screenshots) for this session only. Sets WAYLAND_DISPLAY and DISPLAY and
# the session's variables.
start_kde() {
    start_desktop_base KDE || return 1
    # The packaged kwin_wayland carries a file capability (cap_sys_resource) that a container
    # may not grant, and then can't start; a plain copy has none.
    cp /usr/bin/kwin_wayland "$desktop_runtime/kwin_wayland"
    # KWin starts XWayland on the first free display and gives its number to the programs it
    # starts: one writes it down.
    local displayFile="$desktop_runtime/x-display"
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        "$desktop_runtime/kwin_wayland" --virtual --width 1280 --height 1024 \
        --socket horone-kde --no-lockscreen --no-global-shortcuts --no-kactivities --xwayland \
        "sh -c 'echo \"\$DISPLAY\" >$displayFile.new && mv $displayFile.new $displayFile'" \
        >"$desktop_runtime/kwin.log" 2>&1 &
    desktop_pids+=($!)
    wait_for_file "$desktop_runtime/horone-kde" || return 1
    wait_for_file "$displayFile" || return 1
    local number
    number=$(sed -n 's/^:\([0-9]*\)$/\1/p' "$displayFile")
    if [ -z "$number" ] || ! wait_for_file "/tmp/.X11-unix/X$number"; then
        echo "KWin did not start XWayland" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=horone-kde DISPLAY=":$number"
    unset XAUTHORITY
    share_desktop_environment
}

wait_for_file() {
    local tries
    for tries in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    echo "$1 did not appear" >&2
    return 1
}

# What the bus started (the portal and its helpers) goes first, found by their connections;
# then what the session's start started itself, the bus last; then the document portal's mount.
# It runs as an EXIT trap under set -e, so nothing in it may fail.
stop_desktop() {
    [ -n "$desktop_runtime" ] || return 0
    local name pid
    for name in $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.ListNames 2>/dev/null | grep -o "':[0-9.]*'" | tr -d "'"); do
        pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null |
            sed -n 's/(uint32 \([0-9]*\),)/\1/p' || true)
        if [ -n "$pid" ] && [[ " ${desktop_pids[*]} " != *" $pid "* ]]; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    local index
    for ((index = ${#desktop_pids[@]} - 1; index >= 0; index--)); do
        kill "${desktop_pids[index]}" 2>/dev/null || true
        wait "${desktop_pids[index]}" 2>/dev/null || true
    done
    desktop_pids=()
    if mountpoint -q "$desktop_runtime/doc"; then
        fusermount3 -u "$desktop_runtime/doc" 2>/dev/null || true
    fi
    rm -rf "$desktop_runtime" || true
    desktop_runtime=
}
