#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's two commands as a new user meets them: in a fresh Debian root made for this
# run (debootstrap's minbase of Debian 12, or with --release trixie of Debian 13, from this
# machine's own apt source), in a clean clone of a commit, with nothing else installed. There
# ./test must pass, and ./run, with no display, must save its screenshot in time, stop at Ctrl+C
# (SIGINT to its process group, as a terminal sends it) and leave no process behind. A green run on a machine where packages were installed by hand proves
# nothing about the install steps; this does.
# With --command, the root runs that command line in the clone instead of the two, as a new
# user would run it (bench/sharing.sh runs its benchmark on Debian 13 so).
#   scripts/fresh-root.sh [--release bookworm|trixie] [--command LINE] [COMMIT]
#                                       as root; bookworm and HEAD when none is named
# Kept between runs, since neither can hide a missing install step: a tarball of the bare root
# (made again after a week) and the downloaded .deb files, in HORONE_FRESH_CACHE
# (/var/cache/horone-fresh-root). The root lives in a mount and process namespace of its own:
# its mounts and its processes end with the run, and the root is removed, whatever happened.
set -euo pipefail

suite=bookworm
if [ "${1:-}" = --release ]; then
    suite=$2
    shift 2
fi
command_line=
if [ "${1:-}" = --command ]; then
    command_line=$2
    shift 2
fi
# How long ./run may take to build, start and save its screenshot, and to stop after Ctrl+C.
run_start_bound=300
run_stop_bound=30

# Prints each line of its input, with the time since the run began before each "== " heading,
# so that the log tells how long each phase took.
stamp() {
    local line
    while IFS= read -r line; do
        if [[ $line == "== "* ]]; then
            printf '[%02d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$line"
        else
            printf '%s\n' "$line"
        fi
    done
}

# The processes whose root is the fresh root, one "pid command" a line; read from the root's own
# /proc, which shows the run's processes alone.
processes_in() {
    local root=$1 entry
    for entry in "$root"/proc/[0-9]*; do
        [ "$(readlink "$entry/root" 2>/dev/null)" = "$root" ] || continue
        printf '%s %s\n' "${entry##*/}" "$(tr '\0' ' ' <"$entry/cmdline" 2>/dev/null)"
    done
}

# Fails naming what is still running in the root after STEP.
no_process_left() {
    local root=$1 step=$2 left
    left=$(processes_in "$root")
    if [ -n "$left" ]; then
        echo "FAILED: $step left processes running:" >&2
        echo "$left" >&2
        return 1
    fi
}

# Inside the run's own mount and process namespaces (as their first process, so that whatever
# is left when it ends is killed with it): the usual mounts, then the two commands.
inside() {
    local root=$1 cache=$2
    SECONDS=$3
    mount -t proc proc "$root/proc"
    local folder
    for folder in /sys /dev /dev/pts /dev/shm; do
        mount --bind "$folder" "$root$folder"
    done
    mount --bind "$cache" "$root/var/cache/apt/archives"
    # What runs a command in the root as a new user's login would: root's home, the system's
    # path, no display, no variable of this machine's session. A command, not a function, so
    # that a command started in the background is the process the signals reach.
    # Ctrl+C must reach it as in a terminal, however this script was started.
    local in_root=(chroot "$root" /usr/bin/env -i --default-signal=INT HOME=/root TERM=dumb
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)

    local status=0 started=$SECONDS
    if [ -n "$4" ]; then
        echo "== $4 in the fresh root"
        "${in_root[@]}" bash -c "cd /root/horone && $4" </dev/null 2>&1 | stamp || status=$?
        echo "== $4 ended with status $status after $((SECONDS - started)) s"
        return $status
    fi
    echo "== ./test in the fresh root"
    "${in_root[@]}" bash -c 'cd /root/horone && ./test' </dev/null 2>&1 | stamp || status=$?
    echo "== ./test ended with status $status after $((SECONDS - started)) s"
    no_process_left "$root" ./test || status=1

    echo "== ./run in the fresh root, with no display"
    started=$SECONDS
    local log=$root/root/run.log shot=$root/root/horone/build/run-screenshot.png
    rm -f "$shot"
    : >"$log"
    # A process group of its own, as a terminal gives a command it runs; without job control a
    # command started in the background would ignore SIGINT for good.
    set -m
    "${in_root[@]}" bash -c 'cd /root/horone && exec ./run' </dev/null >"$log" 2>&1 &
    local run_pid=$! tries
    set +m
    for ((tries = 0; tries < run_start_bound * 2; tries++)); do
        grep -q '^Press Ctrl+C to stop' "$log" && break
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.5
    done
    cat "$log"
    local colours=0
    if ! grep -q '^Press Ctrl+C to stop' "$log"; then
        echo "FAILED: ./run did not show its window within $run_start_bound s" >&2
        status=1
    elif [ ! -s "$shot" ]; then
        echo "FAILED: ./run saved no screenshot" >&2
        status=1
    else
        # A window on the desktop has many colours; a blank or black screen has one.
        colours=$("${in_root[@]}" convert /root/horone/build/run-screenshot.png -format %k info: ||
            echo 0)
        echo "./run showed its window after $((SECONDS - started)) s; its screenshot has $colours colours"
        if [ "$colours" -lt 16 ]; then
            echo "FAILED: the screenshot shows no window" >&2
            status=1
        fi
    fi
    kill -INT -- "-$run_pid" 2>/dev/null || true
    local run_status=0
    for ((tries = 0; tries < run_stop_bound * 10; tries++)); do
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$run_pid" 2>/dev/null; then
        echo "FAILED: ./run did not stop within $run_stop_bound s of Ctrl+C" >&2
        status=1
    else
        wait "$run_pid" || run_status=$?
        echo "./run stopped at Ctrl+C with status $run_status"
        # As a command that Ctrl+C ended, once it has stopped everything it started.
        if [ "$run_status" -ne 130 ]; then
            echo "FAILED: ./run did not end as interrupted (130)" >&2
            status=1
        fi
        # Gone or not, its helpers get a moment to end after it, as a person would wait.
        sleep 1
        no_process_left "$root" ./run || status=1
    fi
    return $status
}

if [ "${1:-}" = --inside ]; then
    inside "$2" "$3" "$4" "$5"
    exit
fi

cd "$(dirname "$0")/.."
source scripts/common.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "$0 makes a root and mounts in it: run it as root" >&2
    exit 2
fi
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
if [ -n "$(git status --porcelain)" ]; then
    echo "Note: the work tree has uncommitted changes; the fresh root tests $commit alone."
fi
ensure_packages debootstrap

# This machine's own sources of its release, as they stand: deb822 stanzas and one-line entries.
# For another release, the same sources with the suites renamed (bookworm-updates becomes
# trixie-updates, and so on).
own_suite=$debian_release
sources_dir=$(mktemp -d)
trap 'rm -rf "$sources_dir"' EXIT
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    awk -v RS= -v suite="$own_suite" '
        /(^|\n)Enabled: *no/ { next }
        { if (match($0, /(^|\n)Suites:[^\n]*/)) {
            split(substr($0, RSTART, RLENGTH), words, /[ \t\n]+/)
            for (i in words) if (words[i] == suite || index(words[i], suite "-") == 1) {
                print $0 "\n"; next } } }' "$file" >>"$sources_dir/debian.sources"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$own_suite" '$1 == "deb" {
        for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /=/) break
        if ($(i + 1) == suite || index($(i + 1), suite "-") == 1) print }' "$file" \
        >>"$sources_dir/sources.list"
done
shopt -u nullglob
if [ "$suite" != "$own_suite" ]; then
    perl -pi -e "s/(?<=\\s)$own_suite(?=(-[a-z]+)?(\\s|\$))/$suite/g if /^(Suites:|deb )/" \
        "$sources_dir"/*
fi
mirror=$(awk -v RS= -v suite="$suite" '
    match($0, /(^|\n)Suites:[^\n]*/) {
        line = substr($0, RSTART, RLENGTH); n = split(line, words, /[ \t\n]+/)
        for (i = 1; i <= n; i++) if (words[i] == suite && match($0, /(^|\n)URIs: *[^ \n]+/)) {
            uri = substr($0, RSTART, RLENGTH); sub(/.*URIs: */, "", uri); print uri; exit } }' \
    "$sources_dir/debian.sources" 2>/dev/null || true)
if [ -z "$mirror" ] && [ -s "$sources_dir/sources.list" ]; then
    mirror=$(awk -v suite="$suite" '{
        for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /=/) break
        if ($(i + 1) == suite) { print $i; exit } }' "$sources_dir/sources.list")
fi
if [ -z "$mirror" ]; then
    echo "No apt source of Debian's $suite on this machine" >&2
    exit 1
fi

SECONDS=0
cache=${HORONE_FRESH_CACHE:-/var/cache/horone-fresh-root}
archives=$cache/archives-$suite
mkdir -p "$archives/partial"
tarball=$cache/minbase-$suite.tar
if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]; then
    echo "== debootstrap --variant=minbase $suite from $mirror"
    bare=$(mktemp -d /var/tmp/horone-minbase-XXXXXX)
    # Its own mount namespace, so that a debootstrap that fails leaves no mount behind.
    if ! unshare --mount debootstrap --variant=minbase --cache-dir="$archives" "$suite" "$bare" \
        "$mirror" >"$cache/debootstrap-$suite.log" 2>&1; then
        tail -n 20 "$cache/debootstrap-$suite.log" >&2
        rm -rf --one-file-system "$bare"
        exit 1
    fi
    tar -C "$bare" -cf "$tarball.new" .
    mv "$tarball.new" "$tarball"
    rm -rf --one-file-system "$bare"
fi

root=$(mktemp -d /var/tmp/horone-root-XXXXXX)
namespace_pid=
remove_root() {
    if [ -n "$namespace_pid" ]; then
        # unshare waits out TERM and INT for its child; killed, it takes the child with it.
        kill -KILL "$namespace_pid" 2>/dev/null || true
        wait "$namespace_pid" 2>/dev/null || true
    fi
    # The mounts were in the run's own namespace; were one visible here, removing the root would
    # reach through it into this machine's folders.
    if grep -q " ${root}[/ ]" /proc/self/mountinfo; then
        echo "Something is still mounted in $root: left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    rm -rf "$sources_dir"
}
trap remove_root EXIT
echo "== A fresh root in $root, from the bare $suite root and a clone of $commit"
tar -C "$root" -xf "$tarball"
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -f "$root/etc/apt/sources.list"
for file in debian.sources sources.list; do
    [ -s "$sources_dir/$file" ] && cp "$sources_dir/$file" "$root/etc/apt/sources.list.d/$file"
done
git clone -q --no-hardlinks "$PWD" "$root/root/horone"
git -C "$root/root/horone" checkout -q --detach "$commit"
echo "== The root is ready after $SECONDS s"

status=0
# With job control, so that the run does not start with SIGINT ignored, as a background command
# otherwise would: ./run could then not be interrupted inside it.
set -m
unshare --mount --propagation private --pid --fork --kill-child \
    "$0" --inside "$root" "$archives" "$SECONDS" "$command_line" &
namespace_pid=$!
set +m
wait "$namespace_pid" || status=$?
namespace_pid=
echo "== The fresh root's run ended with status $status after $((SECONDS / 60)) min $((SECONDS % 60)) s"
exit $status
