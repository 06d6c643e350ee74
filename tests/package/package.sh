# SPDX-License-Identifier: MIT
# Shared by the package tests, which set work (a folder of their own) first.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# make_package BUILD_DIR EXTENSION: runs cpack for the build into work and sets package to the
# one file it made.
make_package() {
    cpack --config "$1/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        fail "cpack: $(cat "$work/cpack.log")"
    local made=("$work"/*."$2")
    [ ${#made[@]} -eq 1 ] && [ -f "${made[0]}" ] || fail "no single .$2 in $(ls "$work")"
    package=${made[0]}
    echo "$(basename "$package"): $(stat -c %s "$package") bytes"
}
