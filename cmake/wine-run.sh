#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test under Wine for ctest. Wine starts helper processes (the desktop, rpcss) that
# inherit standard output and linger for seconds after the test; ctest would wait for them, so
# the test writes to a file that is passed on once the test itself has ended.
output=$(mktemp)
for attempt in 1 2; do
    wine "$@" >"$output" 2>&1 </dev/null
    status=$?
    # A test that ran says at least its name. A failure with nothing said is Wine not starting
    # it at all (seen once with two dozen Wine tests starting at once on a loaded machine): once
    # more, and said.
    if [ "$status" -eq 0 ] || [ -s "$output" ]; then
        break
    fi
    echo "wine ended with status $status before the test said anything (attempt $attempt)"
done
cat "$output"
rm -f "$output"
exit $status
