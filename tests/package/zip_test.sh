#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zip: one folder holding the program, its read-me and its licence, nothing more;
# the program is a 64-bit Windows executable and the read-me the project's own.
#   zip_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/package.sh"
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_package "$build" zip
zip=$package
folder=$(basename "$zip" .zip)

mapfile -t files < <(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected="$folder/LICENSE.txt $folder/README.txt $folder/horone.exe"
[ "${files[*]}" = "$expected" ] || fail "the zip holds: ${files[*]}; expected: $expected"

unzip -q "$zip" -d "$work/unpacked"
exe=$work/unpacked/$folder/horone.exe
[ "$(head -c 2 "$exe")" = MZ ] || fail "horone.exe is not an executable"
# The PE header's machine field: 0x8664 for x86-64.
offset=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$exe" | tr -d ' ')
[ "$machine" = 8664 ] || fail "horone.exe is for machine $machine"
cmp -s "$work/unpacked/$folder/README.txt" "$source/app/README-windows.txt" ||
    fail "README.txt is not app/README-windows.txt"
