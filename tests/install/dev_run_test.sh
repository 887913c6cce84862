# `dev.sh run` says one line a stage (packages, configure, build with its
# count of steps, fonts, the start) and no compile line, builds the programs
# the README names (caption, caption-font, pcx_check) and the ready fonts in
# build-run/, and starts the program in examples/ with the arguments given.
# It runs on a copy of dev.sh beside stand-ins for the package query,
# the display check and cmake, so that nothing is installed or built.
# usage: dev_run_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/caption_dev_run_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/tree/tools" "$work/tree/examples/fonts" "$work/bin"
cp "$here/../../tools/dev.sh" "$work/tree/tools/"
touch "$work/tree/examples/fonts/a.fnt" "$work/tree/examples/fonts/b.fnt"

# Every package is there; the display answers.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdpyinfo"
# cmake: configuring says a lot, building prints compile lines, notes the
# targets asked for, and leaves a program that tells where and how it ran.
cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/bash
if [[ "$1" == --build ]]; then
    echo "$@" >>"$CAPTION_TEST_LOG"
    for object in a b c; do echo "[ 50%] Building CXX object CMakeFiles/caption.dir/$object.cpp.o"; done
    echo "[100%] Linking CXX executable caption"
    mkdir -p build-run
    printf '#!/bin/sh\necho "ran in $(basename "$PWD") with $*"\n' >build-run/caption
    chmod +x build-run/caption
else
    echo "-- Configuring done"
    echo "-- Generating done"
fi
CMAKE
chmod +x "$work/bin/"*

export CAPTION_TEST_LOG="$work/cmake.log"
output=$(cd /tmp && PATH="$work/bin:$PATH" DISPLAY=:99 bash "$work/tree/tools/dev.sh" run --scale 2 </dev/null 2>&1) ||
    fail "dev.sh run failed: $output"

expected=(
    "^packages: all [0-9]+ there$"
    "^configure: build-run/ \(Release\)$"
    "^build: 4 steps in [0-9]+ s, [0-9]+ processor-seconds \(build-run/build.log\)$"
    "^fonts: 2 ready fonts in examples/fonts/$"
    "^starting build-run/caption in examples/$"
    "^ran in examples with --scale 2$"
)
mapfile -t lines <<<"$output"
((${#lines[@]} == ${#expected[@]})) ||
    fail "${#lines[@]} lines, not one a stage (${#expected[@]}):"$'\n'"$output"
for i in "${!expected[@]}"; do
    [[ "${lines[$i]}" =~ ${expected[$i]} ]] || fail "line $((i + 1)) is '${lines[$i]}'"
done
grep -q "Building CXX" "$work/tree/build-run/build.log" || fail "the compile lines are not kept in build-run/build.log"
for target in caption caption-font pcx_check ready_fonts; do
    grep -qE -- "--target( [^ ]+)* $target( |$)" "$CAPTION_TEST_LOG" || fail "dev.sh run does not build $target"
done
echo "dev.sh run: one line a stage, the programs and fonts built in build-run/"
