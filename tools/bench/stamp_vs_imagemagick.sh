#!/usr/bin/env bash
# caption-stamp beside ImageMagick, side by side in one run: the same caption
# (DejaVu Sans, 16 pixels, white, at the same place) on SMALL pictures of
# 320x200 (PCX and indexed PNG, half each) and on PHOTOS of 4000x3000 (JPEG,
# fitted into 320x200 over black and reduced to 240 colours), every output a
# PNG. Contenders, each at one and at two cores:
#   caption-stamp -j N        one command, N forked workers
#   mogrify x N               N mogrify processes, each on its share of the files
#   parallel-convert -j N     GNU parallel starting one convert a picture
# ImageMagick is held to one thread a process (MAGICK_THREAD_LIMIT=1), as
# caption-stamp holds its picture library, so that N is the cores used.
# Prints, for each set: contender, -j, wall and processor seconds, the ratios
# of its wall and processor times to the quickest ImageMagick contender's at
# the same -j (on a loaded machine the processor times are the steadier), and
# the peak resident memory of its largest process (wait4's ru_maxrss, which
# /usr/bin/time reports, is the largest of the process and every descendant
# it waited for: the peak of one worker, the parent's included).
# usage: [JPEG_SIZE_HINT=1] stamp_vs_imagemagick.sh CAPTION_STAMP [SMALL [PHOTOS]]
#   (1000 and 100 by default; the pictures are made in a temporary folder).
#   JPEG_SIZE_HINT=1 gives ImageMagick's photo commands -define jpeg:size,
#   so that it too decodes the photos at a reduced scale, as caption-stamp
#   does (without it the commands are the plain ones a user would write).
set -euo pipefail
stamp=$(realpath "$1")
small=${2:-1000}
photos=${3:-100}
convert=/usr/bin/convert mogrify=/usr/bin/mogrify
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
skimage=/usr/lib/python3/dist-packages/skimage/data
gnome=/usr/share/backgrounds/gnome
text="Bench 2026"
size=16
# The first cell's top left for caption-stamp; ImageMagick places the
# baseline, the font's ascent (15 of 16 pixels) lower.
x=10 y=172 baseline=187
for need in "$stamp" "$convert" "$mogrify" /usr/bin/parallel /usr/bin/time /usr/bin/bc "$font" \
    "$skimage" "$gnome"; do
    [[ -e $need ]] || {
        echo "missing: $need (Debian: imagemagick parallel time bc fonts-dejavu-core" \
            "python3-skimage gnome-backgrounds)" >&2
        exit 2
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAGICK_THREAD_LIMIT=1

# The pictures: a few of each kind made from real photos, copied to the counts.
mkdir -p "$work/base" "$work/small" "$work/photos"
small_sources=("$skimage"/{astronaut,coffee,chelsea,motorcycle_left}.png "$skimage"/{rocket,hubble_deep_field}.jpg)
photo_sources=("$gnome"/{adwaita-d,wood-l,pixels-l,grid-d}.webp "$skimage"/{astronaut,coffee}.png)
for i in "${!small_sources[@]}"; do
    frame=(-resize '320x200^' -gravity center -extent 320x200 -colors 240)
    "$convert" "${small_sources[$i]}" "${frame[@]}" "$work/base/s$i.pcx"
    "$convert" "${small_sources[$i]}" "${frame[@]}" "png8:$work/base/s$i.png"
done
for i in "${!photo_sources[@]}"; do
    "$convert" "${photo_sources[$i]}" -resize '4000x3000^' -gravity center -extent 4000x3000 \
        -quality 90 "$work/base/p$i.jpg"
done
kinds=(pcx png)
for ((i = 0; i < small; i++)); do
    kind=${kinds[i % 2]}
    printf -v name '%s/small/s%05d.%s' "$work" "$i" "$kind"
    cp "$work/base/s$((i / 2 % ${#small_sources[@]})).$kind" "$name"
done
for ((i = 0; i < photos; i++)); do
    printf -v name '%s/photos/p%05d.jpg' "$work" "$i"
    cp "$work/base/p$((i % ${#photo_sources[@]})).jpg" "$name"
done
printf 'caption-recipe 1\ntext %s\nfont %s\nsize %d\ncolours #ffffff\nat %d %d\n' \
    "$text" "$font" "$size" "$x" "$y" >"$work/bench.caption"

caption_im=(-font "$font" -pointsize "$size" -fill white -annotate "+$x+$baseline" "$text")
fit_im=(-filter Lanczos -resize 320x200 -background black -gravity center -extent 320x200
        +gravity)
declare -A wall cpu
# contend SET NAME JOBS COMMAND...: runs the command on the set's pictures
# into a fresh folder, checks that every output is there and keeps its figures.
contend() {
    local set=$1 name=$2 jobs=$3 count
    shift 3
    count=$(find "$work/$set" -type f | wc -l)
    rm -rf "$work/out" && mkdir "$work/out"
    sync
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/log" 2>&1 ||
        { echo "$name -j $jobs failed:" >&2; tail -5 "$work/log" >&2; exit 1; }
    local made
    made=$(find "$work/out" -name '*.png' -size +0 | wc -l)
    [[ $made = "$count" ]] || { echo "$name -j $jobs: $made of $count outputs" >&2; exit 1; }
    read -r elapsed user system peak <"$work/time"
    wall[$set,$name,$jobs]=$elapsed
    cpu[$set,$name,$jobs]=$(echo "$user + $system" | bc)
    echo "$set $name $jobs $elapsed ${cpu[$set,$name,$jobs]} $peak" >>"$work/figures"
}
# Each contender on the set's pictures into $work/out.
run_set() {
    local set=$1 jobs
    local -a im reading=()   # reading: the settings that must come before a picture
    if [[ $set = small ]]; then
        im=("${caption_im[@]}")
    else
        im=("${fit_im[@]}" "${caption_im[@]}" -colors 240)
        if [[ ${JPEG_SIZE_HINT:-0} = 1 ]]; then reading=(-define jpeg:size=640x400); fi
    fi
    for jobs in 1 2; do
        contend "$set" caption-stamp "$jobs" "$stamp" --recipe "$work/bench.caption" --force \
            -j "$jobs" --out "$work/out" "$work/$set"
        contend "$set" mogrify "$jobs" bash -c \
            'cd "$1" && shift && ls | xargs -P "$1" -n $(( ($2 + $1 - 1) / $1 )) "${@:3}"' \
            - "$work/$set" "$jobs" "$(find "$work/$set" -type f | wc -l)" \
            "$mogrify" -path "$work/out" -format png "${reading[@]}" "${im[@]}"
        contend "$set" parallel-convert "$jobs" /usr/bin/parallel --quote -j "$jobs" \
            "$convert" "${reading[@]}" {} "${im[@]}" "$work/out/{/.}.png" ::: "$work/$set"/*
    done
}
: >"$work/figures"
run_set small
run_set photos

echo "caption-stamp beside ImageMagick: $small pictures of 320x200 (PCX and PNG)," \
    "$photos photos of 4000x3000 (JPEG$([[ ${JPEG_SIZE_HINT:-0} = 1 ]] &&
        echo ", ImageMagick given jpeg:size")); $(nproc) cores," \
    "load $(cut -d' ' -f1-3 /proc/loadavg), run in ${SECONDS} s"
printf '%-7s %-17s %3s %8s %8s %8s %8s %8s\n' set contender -j "wall s" "CPU s" ratio \
    "CPU rat." "peak MB"
quickest() { printf '%s\n' "$@" | sort -g | head -1; }
while read -r set name jobs elapsed cpu peak; do
    best=$(quickest "${wall[$set,mogrify,$jobs]}" "${wall[$set,parallel-convert,$jobs]}")
    best_cpu=$(quickest "${cpu[$set,mogrify,$jobs]}" "${cpu[$set,parallel-convert,$jobs]}")
    printf '%-7s %-17s %3s %8.2f %8.2f %8.2f %8.2f %8.1f\n' "$set" "$name" "$jobs" "$elapsed" \
        "$cpu" "$(echo "$elapsed / $best" | bc -l)" "$(echo "$cpu / $best_cpu" | bc -l)" \
        "$(echo "$peak / 1024" | bc -l)"
done <"$work/figures"
for set in small photos; do
    printf '%s: caption-stamp -j 2 is %.2fx -j 1\n' "$set" \
        "$(echo "${wall[$set,caption-stamp,1]} / ${wall[$set,caption-stamp,2]}" | bc -l)"
done
echo "ratio (CPU rat.): wall (processor) time over the quickest ImageMagick contender's" \
    "at the same -j; peak: the largest single process"
