#!/usr/bin/env bash
# caption-stamp end to end over a folder: one broken picture and one output
# that cannot be written are named with their reasons and the rest are
# stamped; the exit status and the last line count them; -j 1, -j 2 and a
# picture stamped alone give the same bytes; a source is never written over;
# an existing output is kept without --force; a font that cannot be loaded
# is named with its reason.
# usage: stamp_command_test.sh CAPTION_STAMP SOURCE_DIR
set -uo pipefail
stamp=$1 source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/in"
cp "$source_dir/examples/lake.pcx" "$work/in/lake.pcx"
/usr/bin/convert "$source_dir/examples/lake.pcx" -resize 640x400 "$work/in/wide.jpg" || fail "convert"
/usr/bin/convert "$source_dir/examples/lake.pcx" "$work/in/copy.png" || fail "convert"
echo "not a picture" >"$work/in/broken.png"
cp "$work/in/lake.pcx" "$work/in/blocked.pcx"
cat >"$work/r.caption" <<'RECIPE'
caption-recipe 1
text Lake · 2026
font builtin:1
colours #ffffff #c0c0c0
mode spotted
seed 7
edge outline #000000
anchor bottom 6
RECIPE

for j in 1 2; do
    mkdir -p "$work/out$j/blocked.png"   # a folder where its output would go
    "$stamp" --recipe "$work/r.caption" --force -j $j --out "$work/out$j" "$work/in" \
        >"$work/stdout$j" 2>"$work/stderr$j"
    status=$?
    [[ $status = 1 ]] || fail "-j $j: exit status $status, not 1 (some stamped)"
    [[ $(tail -1 "$work/stdout$j") = "stamped 3 of 5 pictures" ]] ||
        fail "-j $j: last line '$(tail -1 "$work/stdout$j")'"
    grep -q "broken.png: not a picture" "$work/stderr$j" || fail "-j $j: broken.png not named: $(cat "$work/stderr$j")"
    grep -q "blocked.pcx: " "$work/stderr$j" || fail "-j $j: the unwritable output not named"
    [[ $(wc -l <"$work/stderr$j") = 2 ]] || fail "-j $j: more than the two errors: $(cat "$work/stderr$j")"
done
# Each output is its picture's and the recipe's alone: the same stamped
# alone as among the others, whatever -j and whichever worker took it.
for source in lake.pcx wide.jpg copy.png; do
    name=${source%.*}
    "$stamp" --recipe "$work/r.caption" --out "$work/alone" "$work/in/$source" >/dev/null ||
        fail "$source alone"
    for j in 1 2; do
        cmp -s "$work/alone/$name.png" "$work/out$j/$name.png" ||
            fail "$name.png differs between -j $j and stamped alone"
    done
done
cmp -s "$work/in/lake.pcx" "$source_dir/examples/lake.pcx" || fail "a source was changed"

# Kept without --force: nothing written, none stamped.
before=$(md5sum "$work/out1/lake.png")
"$stamp" --text Other --out "$work/out1" "$work/in/lake.pcx" >/dev/null 2>"$work/kept"
[[ $? = 2 ]] || fail "an existing output without --force is not a failure"
grep -q "exists (--force replaces it)" "$work/kept" || fail "the kept output is not named"
[[ $(md5sum "$work/out1/lake.png") = "$before" ]] || fail "an existing output was replaced without --force"

# Never over its source, even with --force.
"$stamp" --text Other --format pcx --force --out "$work/in" "$work/in/lake.pcx" >/dev/null 2>"$work/self"
[[ $? = 2 ]] || fail "writing over the source was not refused"
grep -q "written over itself" "$work/self" || fail "no reason given for the source"
cmp -s "$work/in/lake.pcx" "$source_dir/examples/lake.pcx" || fail "the source was written over"

# All stamped: status 0.
"$stamp" --text "All" --colours 0..9 --spots --seed 5 --at 10,20 --out "$work/all" "$work/in/lake.pcx" "$work/in/copy.png" >"$work/allout" 2>&1
[[ $? = 0 ]] || fail "all stamped but not status 0: $(cat "$work/allout")"

# A malformed recipe is refused with its line, before any picture.
printf 'caption-recipe 1\ntext ok\nmode stripy\n' >"$work/bad.caption"
"$stamp" --recipe "$work/bad.caption" --out "$work/none" "$work/in" >/dev/null 2>"$work/bad"
[[ $? = 3 ]] || fail "a malformed recipe is not a usage error"
grep -q "line 3: mode" "$work/bad" || fail "the recipe's line is not named: $(cat "$work/bad")"

# A font that cannot be loaded is named with its reason, before any picture.
head -c 60 /dev/zero >"$work/cut.fnt"
head -c 40000 /dev/zero >"$work/huge.fnt"
while IFS='|' read -r font reason; do
    "$stamp" --text ok --font "$work/$font" --out "$work/none" "$work/in/lake.pcx" >/dev/null 2>"$work/font"
    [[ $? = 3 ]] || fail "$font is not refused"
    grep -qF "$work/$font: $reason" "$work/font" || fail "$font: $(head -1 "$work/font")"
done <<'CASES'
missing.fnt|No such file or directory
cut.fnt|not a GEM font: it is shorter than its header
huge.fnt|40000 bytes, more than a font file may have (32763)
CASES
echo "ok"
