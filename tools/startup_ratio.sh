#!/usr/bin/env bash
# Start-up against a yardstick: the time from starting the program to its
# first file selector's red "Cancel" on the screen, side by side with a bare
# Allegro 4 program that opens the same 640x480 8-bit window and draws that
# button (tools/startup/bare.c), each started RUNS times in turn on one
# private 640x480 Xvfb. Prints both medians, the ratio and the peak memory,
# and exits 1 when the ratio is above MAX_RATIO (1.15) or the memory above
# MAX_KB (10 MB).
# usage: bash tools/startup_ratio.sh [CAPTION] [RUNS]   (default build/caption, 9)
#
# With --idle, the processor time of a program left alone instead: the editor
# (the sample picture open, at --scale 2) against the bare program (its
# window at scale 1), each run RUNS times in turn (default 3) for SECONDS
# (default 10) after it has settled, on one private 1920x1080 Xvfb, the
# editor with a caption that follows the pointer over the picture; once
# with the pointer resting on the picture (at most MAX_IDLE, 1.2, times the
# bare program's time), once with it gliding over the picture (MAX_MOVING,
# 1.3). Prints every run, the medians and the ratios; exits 1 above either.
# usage: bash tools/startup_ratio.sh --idle [CAPTION] [RUNS] [SECONDS]
# needs gcc, liballegro4-dev, libx11-dev, xvfb and (for --idle) xdotool.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
idle=0
if [[ "${1:-}" == --idle ]]; then
    idle=1
    shift
fi
caption=$(realpath "${1:-$here/../build/caption}")
runs=${2:-$((idle ? 3 : 9))}
seconds=${3:-10}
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

screen_size=640x480
((idle)) && screen_size=1920x1080
Xvfb -displayfd 3 -screen 0 ${screen_size}x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

cd "$work/pictures"

root=$( ((idle)) && xwininfo -root -int | awk '/Window id:/ { print $4 }')

# Processor time (user and system, in clock ticks) a process has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# glide SCALE: the pointer back and forth over the picture (the top left
# 320x200 screen pixels of the window at the origin) until killed.
glide() {
    local scale=$1 x
    while :; do
        for ((x = 10; x < 310; x += 4)); do xdotool mousemove $((x * scale)) $(((40 + x / 3) * scale)); sleep 0.01; done
        for ((x = 310; x > 10; x -= 4)); do xdotool mousemove $((x * scale)) $(((140 - x / 3) * scale)); sleep 0.01; done
    done
}

# idle_percent MOVING SCALE TEXT PROGRAM [ARG...]: starts the program, waits
# for its window, types TEXT (the editor's caption, which then follows the
# pointer over the picture; nothing for the bare program, which a key ends),
# lets it settle with the pointer resting on the picture (or gliding over it
# when MOVING is 1), then prints the percentage of one processor it used
# over the next `seconds`.
idle_percent() {
    local moving=$1 scale=$2 text=$3 pid mover="" before after i
    shift 3
    xdotool mousemove $((160 * scale)) $((100 * scale))
    "$@" >/dev/null 2>&1 &
    pid=$!
    # The program's window: the only client's, at least 640 pixels wide.
    for ((i = 0; i < 100; i++)); do
        local id WIDTH=0 HEIGHT=0 X=0 Y=0 SCREEN=0 WINDOW=0 shown=0
        for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            [[ "$id" == "$root" ]] && continue
            eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
            ((WIDTH >= 640)) && shown=1
        done
        ((shown)) && break
        sleep 0.1
    done
    xdotool mousemove $((160 * scale)) $((100 * scale))
    [[ -n "$text" ]] && xdotool type "$text"
    if ((moving)); then
        glide "$scale" &
        mover=$!
    fi
    sleep 2
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    [[ -n "$mover" ]] && kill "$mover" && wait "$mover" 2>/dev/null
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%.2f\n", 100 * t / hz / s }'
}

if ((idle)); then
    median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    status=0
    for moving in 0 1; do
        : >"$work/caption.idle"
        : >"$work/bare.idle"
        for ((i = 0; i < runs; i++)); do
            idle_percent "$moving" 2 "Hello" "$caption" --scale 2 lake.pcx >>"$work/caption.idle"
            idle_percent "$moving" 1 "" "$work/bare" >>"$work/bare.idle"
        done
        what=resting max=${MAX_IDLE:-1.2}
        ((moving)) && what=moving max=${MAX_MOVING:-1.3}
        c=$(median_of <"$work/caption.idle")
        b=$(median_of <"$work/bare.idle")
        echo "pointer $what: caption at scale 2 $(paste -sd' ' "$work/caption.idle") %," \
             "bare Allegro at scale 1 $(paste -sd' ' "$work/bare.idle") % of a processor"
        awk -v c="$c" -v b="$b" -v max="$max" -v what="$what" 'BEGIN {
            if (b <= 0) { print "ratio n/a: the bare program used no time"; exit 1 }
            printf "pointer %s: medians %.2f %% and %.2f %%, ratio %.2f (at most %s)\n", what, c, b, c / b, max
            exit c / b > max ? 1 : 0 }' || status=1
    done
    exit $status
fi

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
