#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer for a given time:
#   bash tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   bash tools/fuzz.sh list
# Builds the target with clang, address and undefined-behaviour sanitizers in
# build-fuzz (FUZZ_BUILD_DIR), writes the seeds the project's own code makes,
# and fuzzes from them, the regression corpus and the corpus kept from earlier
# runs (FUZZ_BUILD_DIR/corpus/TARGET). A finding is written to
# FUZZ_BUILD_DIR/findings/TARGET/ and the script fails; copy it into
# tests/fuzz/regressions/TARGET/ once it is fixed. Ends with one line of
# figures: runs, and libFuzzer's coverage (cov: edges, ft: features).
# Two different targets may run at once (one per core) once the first has
# been built: each keeps its own scratch and bookkeeping files.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${FUZZ_BUILD_DIR:-build-fuzz}
[[ $dir = /* ]] || dir=$root/$dir

targets() { sed -n 's/^set(fuzz_targets \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt; echo psf font_source recipe; }
if [[ ${1:-} = list ]]; then targets | tr ' ' '\n'; exit 0; fi
if (($# < 2)); then
    echo "usage: bash tools/fuzz.sh TARGET SECONDS [libFuzzer options...] | list" >&2
    exit 2
fi
target=$1 seconds=$2
shift 2

if ! grep -q '^CAPTION_FUZZ:BOOL=ON' "$dir/CMakeCache.txt" 2>/dev/null; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCAPTION_FUZZ=ON -DCAPTION_SANITIZE=ON \
        -DCAPTION_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! cmake --build "$dir" -j2 --target "fuzz_$target" fuzz_seeds >"$dir/fuzz-build-$target.log" 2>&1; then
    tail -30 "$dir/fuzz-build-$target.log" >&2
    exit 1
fi

fuzz_dir=$dir/tests/fuzz
seeds=$dir/seeds-$target
rm -rf "$seeds"
"$fuzz_dir/fuzz_seeds" "$seeds"
corpus=$dir/corpus/$target findings=$dir/findings/$target
mkdir -p "$corpus" "$findings"

# Inputs as large as the files each loader meets: a resource body, a font or
# picture several times the size of the examples.
case $target in
resource | psf) max_len=70000 ;;
font_source) max_len=100000 ;;
font) max_len=40000 ;;
pcx) max_len=140000 ;;
picture) max_len=65536 ;;
*) max_len=8192 ;;
esac
extra=()
case $target in
font | pcx) extra+=("$root/examples") ;;
esac
# The font maker's source path promises every conversion within a second.
# Besides the project's seeds it starts from the machine's smaller fonts (a
# symbol face, Type 1, PCF in several character sets), each behind the
# options --size 13 --first 32 --last 255.
timeout=20
if [[ $target = font_source ]]; then
    timeout=1
    machine_fonts=$dir/machine-fonts
    rm -rf "$machine_fonts"
    mkdir -p "$machine_fonts"
    for font in /usr/share/fonts/opentype/urw-base35/{D050000L,StandardSymbolsPS}.otf \
                /usr/share/fonts/X11/Type1/C059-Roman.pfb \
                /usr/share/fonts/X11/misc/{cursor,7x14-JISX0201.1976-0,10x20-ISO8859-5,ter-u12b_cp1251}.pcf.gz \
                /usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz /usr/share/consolefonts/Lat15-Terminus16.psf.gz; do
        [[ -f $font ]] && { printf '\x0d\x20\xff\x00\x00'; cat "$font"; } >"$machine_fonts/$(basename "$font")"
    done
    extra+=("$machine_fonts")
fi

[[ -d tests/fuzz/regressions/$target ]] && extra+=("$root/tests/fuzz/regressions/$target")

# Processor seconds of the finished children so far (user + system), from
# `times`, which must run in this shell.
child_cpu() {
    times >"$dir/fuzz-times-$target"
    tail -1 "$dir/fuzz-times-$target" | awk '{ for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } }
                                     END { printf "%.0f", s }'
}
log=$dir/fuzz-$target.log
# Scratch files of the targets, left behind when libFuzzer ends without exit handlers.
export TMPDIR=$dir/fuzz-tmp/$target
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
status=0
child_cpu >"$dir/fuzz-cpu-$target"
cpu_before=$(cat "$dir/fuzz-cpu-$target")
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$fuzz_dir/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" \
    -rss_limit_mb=3000 -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
    "$corpus" "$seeds/$target" "${extra[@]}" >"$log" 2>&1 || status=$?
child_cpu >"$dir/fuzz-cpu-$target"
cpu=$(($(cat "$dir/fuzz-cpu-$target") - cpu_before))

last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
if ((status != 0)); then
    grep -E 'ERROR|SUMMARY|check failed|Test unit written|No such file' "$log" | head -20 >&2 || true
    echo "fuzz $target: FAILED after ${runs:-?} runs, cov: ${cov:-?} ft: ${ft:-?} (log: $log)" >&2
    exit 1
fi
echo "fuzz $target: ${runs:-?} runs in ${seconds} s (${cpu} s of processor), cov: ${cov:-?} ft: ${ft:-?}," \
     "corpus $(ls "$corpus" | wc -l) inputs"
