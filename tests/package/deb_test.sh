#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of a release build, checked as its user meets it: its fields and the
# dependencies apt must resolve, every file it puts down and nothing more, a valid desktop entry
# with its icons, and the unpacked program started from the desktop entry's command line until
# its window (of the class the entry names) appears on the display.
#   deb_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/package.sh"
build=$1
work=$(mktemp -d)
program=
cleanup() {
    local status=$?
    if [ -n "$program" ]; then
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
make_package "$build" deb
deb=$package

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = horone ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture $(field Architecture)"
[ -n "$(field Version)" ] || fail "no Version"
depends=$(field Depends)
echo "Depends: $depends"
# The package names alone, one a line.
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxrandr2 \
    libpipewire-0.3-0 libglib2.0-0 \
    fonts-ipafont-gothic fonts-ipafont-mincho; do
    # Debian 13's libraries of 64-bit time carry "t64" in their names.
    grep -qxF -e "$needed" -e "${needed}t64" <<<"$names" || fail "Depends lacks $needed"
done
# What the Wayland mode needs, recommended: installed by default, left out where X11 is all.
recommends=$(field Recommends)
echo "Recommends: $recommends"
for wanted in "xdg-desktop-portal" "xdg-desktop-portal-gnome | xdg-desktop-portal-kde" "pipewire"; do
    grep -qF "$wanted" <<<"$recommends" || fail "Recommends lacks $wanted"
done
grep -q Wayland <<<"$(field Description)" || fail "the description does not name Wayland"
# Nothing that only building or testing needs.
if grep -E -- '-dev$|gtest|benchmark|libasan|libubsan|xvfb|openbox' <<<"$names"; then
    fail "Depends names a build or test package"
fi

mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
# The metadata's name is the project's id, which deb_checks.sh checks.
metainfo=$(printf '%s\n' "${files[@]}" | grep -E '^\./usr/share/metainfo/[^/]+\.metainfo\.xml$' || true)
expected=(
    ./usr/bin/horone
    ./usr/share/applications/horone.desktop
    ./usr/share/doc/horone/changelog.gz
    ./usr/share/doc/horone/copyright
    ./usr/share/man/man1/horone.1.gz
    "${metainfo:-./usr/share/metainfo/ID.metainfo.xml}"
)
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/horone.png")
done
mapfile -t wanted < <(printf '%s\n' "${expected[@]}" | sort)
[ "${files[*]}" = "${wanted[*]}" ] ||
    fail "the package holds: ${files[*]}; expected: ${wanted[*]}"

root=$work/root
dpkg-deb -x "$deb" "$root"
entry=$root/usr/share/applications/horone.desktop
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "$(cat "$work/validate.log")"
if grep -E 'error:|warning:' "$work/validate.log"; then
    fail "the desktop entry has problems"
fi
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = "ホロネ" ] || fail "Name is $(value Name)"
for size in "${sizes[@]}"; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$(value Icon).png
    # A PNG's width and height: big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x$height"
done

# The manual page renders without a warning, as man-db reads it in a UTF-8 locale (as lintian
# does too): its Japanese labels have no glyphs in plain ASCII.
LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/horone.1.gz" >"$work/man.txt" 2>"$work/man.log" ||
    fail "man cannot render the manual page: $(cat "$work/man.log")"
[ ! -s "$work/man.log" ] || fail "the manual page: $(cat "$work/man.log")"
grep -q "horone" "$work/man.txt" || fail "the manual page is empty"

apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt cannot install it: $(cat "$work/apt.log")"

# The program found on PATH by the entry's command, as a desktop would start it.
read -r -a command <<<"$(value Exec)"
PATH="$root/usr/bin:$PATH" XDG_RUNTIME_DIR=$work "${command[@]}" 2>"$work/stderr" &
program=$!
class=$(value StartupWMClass)
for _ in $(seq 100); do
    for window in $(xdotool search --pid "$program" 2>/dev/null); do
        # The class is UTF-8 text, which xprop shows as such only when told to, and in a UTF-8
        # locale.
        if LC_ALL=C.UTF-8 xprop -id "$window" -f WM_CLASS 8u WM_CLASS 2>/dev/null |
            grep -qF "\"$class\""; then
            echo "window $window of class $class"
            exit 0
        fi
    done
    kill -0 "$program" 2>/dev/null || fail "the program ended: $(cat "$work/stderr")"
    sleep 0.1
done
fail "no window of class $class appeared"
