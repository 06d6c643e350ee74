#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test under Wine for ctest. Wine starts helper processes (the desktop, rpcss) that
# inherit standard output and linger for seconds after the test; ctest would wait for them, so
# the test writes to a file that is passed on once the test itself has ended.
output=$(mktemp)
wine "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
rm -f "$output"
exit $status
