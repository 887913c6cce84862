#!/usr/bin/env bash
# Start-up against a yardstick: the time from starting the program to its
# first file selector's red "Cancel" on the screen, side by side with a bare
# Allegro 4 program that opens the same 640x480 8-bit window and draws that
# button (tools/startup/bare.c), each started RUNS times in turn on one
# private 640x480 Xvfb. Prints both medians, the ratio and the peak memory,
# and exits 1 when the ratio is above MAX_RATIO (1.15) or the memory above
# MAX_KB (10 MB).
# usage: bash tools/startup_ratio.sh [CAPTION] [RUNS]   (default build/caption, 9)
# needs gcc, liballegro4-dev, libx11-dev and xvfb.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
caption=$(realpath "${1:-$here/../build/caption}")
runs=${2:-9}
MAX_RATIO=${MAX_RATIO:-1.15}
MAX_KB=${MAX_KB:-10240}
[[ -x "$caption" ]] || { echo "no program at $caption" >&2; exit 2; }

work=$(mktemp -d /tmp/startup_ratio_XXXXXX)
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
gcc -O2 -o "$work/first_frame" "$here/startup/first_frame.c" -lX11 || exit 2
gcc -O2 -o "$work/bare" "$here/startup/bare.c" -lalleg || exit 2

# The program starts in a folder with the sample picture, with settings of its own.
mkdir -p "$work/pictures" "$work/config"
cp "$here/../examples/lake.pcx" "$work/pictures/"
export XDG_CONFIG_HOME="$work/config"

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

cd "$work/pictures"
# The middle of the selector's "Cancel", filled red.
for ((i = 0; i < runs; i++)); do
    "$work/first_frame" 346 326 ff0000 "$caption" >>"$work/caption"
    "$work/first_frame" 346 326 ff0000 "$work/bare" >>"$work/bare.times"
done

median() { cut -d' ' -f1 "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak() { cut -d' ' -f2 "$1" | sort -n | tail -1; }
c=$(median "$work/caption")
b=$(median "$work/bare.times")
echo "first selector: caption $c ms, bare Allegro $b ms (median of $runs)"
echo "peak memory: caption $(peak "$work/caption") kB, bare Allegro $(peak "$work/bare.times") kB"
awk -v c="$c" -v b="$b" -v m="$(peak "$work/caption")" -v max_ratio="$MAX_RATIO" -v max_kb="$MAX_KB" '
    BEGIN {
        if (c < 0 || b <= 0) { print "ratio n/a: a program did not show the button"; exit 1 }
        printf "ratio %.2f (at most %s), memory %s kB (at most %s)\n", c / b, max_ratio, m, max_kb
        exit (c / b > max_ratio || m > max_kb) ? 1 : 0
    }'
