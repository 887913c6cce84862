#!/usr/bin/env bash
# Builds each probe, a file of one layer that includes a header of the layer
# above it, and passes when every one of them fails to find that header.
# usage: upward_includes_test.sh BUILD_DIR TARGET:HEADER...
set -uo pipefail
build_dir=$1; shift
status=0
for probe in "$@"; do
    target=${probe%%:*}
    header=${probe#*:}
    if output=$(cmake --build "$build_dir" --target "$target" 2>&1); then
        echo "FAIL: $target compiled although it includes $header"
        status=1
    elif ! grep -q "$header: No such file or directory" <<<"$output"; then
        echo "FAIL: $target failed for another reason:"
        echo "$output" | tail -20
        status=1
    else
        echo "ok: $target cannot include $header"
    fi
done
exit $status
