#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/ or tools/ differs from the layout
# .clang-format gives it, and names the files; tables laid out by hand are
# fenced with "clang-format off" and "on". `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h')
differ=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if ((${#differ[@]})); then
    echo "These files differ from .clang-format's layout (clang-format -i mends them):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files as .clang-format lays them out"
