#!/usr/bin/env bash
# Without an X display the program says what is missing on standard error and
# exits with a non-zero status, before drawing anything.
set -u
caption=$1
artifacts=$2
mkdir -p "$artifacts"
err="$artifacts/no_display_stderr.log"

env -u DISPLAY timeout 30 "$caption" >/dev/null 2>"$err"
status=$?
if [[ $status -eq 0 || $status -eq 124 ]]; then
    echo "expected a failure exit status without a display, got $status" >&2
    exit 1
fi
if ! grep -q "^caption: .*DISPLAY" "$err"; then
    echo "expected one line naming DISPLAY on standard error, got:" >&2
    cat "$err" >&2
    exit 1
fi
echo "no display: exit $status, message: $(cat "$err")"
