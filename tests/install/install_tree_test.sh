# What `cmake --install` puts in place, into a scratch prefix: the programs
# (which answer --version), a man page for each, a desktop entry that
# desktop-file-validate accepts and that opens PCX pictures, the icon, the
# sample pictures and fonts, the licence with its notices, the changelog.
# usage: install_tree_test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
prefix=$(mktemp -d /tmp/caption_install_XXXXXX)
examples=$(realpath "$(dirname "$0")/../../examples")
# A picture saved in examples/ while trying the program out, and a font beside
# the ready ones: neither may be installed.
stray="$examples/stray-$$.pcx"
stray_font="$examples/fonts/stray-$$.fnt"
cp "$examples/lake.pcx" "$stray"
[[ -d "$examples/fonts" ]] && cp "$examples/big16.fnt" "$stray_font"
trap 'rm -rf "$prefix" "$stray" "$stray_font"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

programs=(caption caption-stamp)
[[ -x "$build/caption-font" ]] && programs+=(caption-font)
for p in "${programs[@]}"; do
    [[ -x "$prefix/bin/$p" ]] || fail "bin/$p is not installed"
    version=$(env -u DISPLAY "$prefix/bin/$p" --version) || fail "$p --version failed"
    [[ "$version" == "$p "* ]] || fail "$p --version printed '$version'"
    page="$prefix/share/man/man1/$p.1.gz"
    gzip -t "$page" 2>/dev/null || fail "no gzip'd man page share/man/man1/$p.1.gz"
    # The page renders, with its name section naming the program.
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -Eq "^ +$p +- " ||
        fail "share/man/man1/$p.1.gz does not render a NAME line for $p"
done

entry="$prefix/share/applications/caption.desktop"
[[ -f "$entry" ]] || fail "no desktop entry"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate warns: $report"
grep -Eq '^MimeType=.*(image/x-pcx|image/vnd\.zbrush\.pcx)' "$entry" || fail "the entry opens no PCX type"
grep -q '^Exec=caption %f$' "$entry" || fail "the entry does not pass the file to caption"
icon="$prefix/share/icons/hicolor/scalable/apps/caption.svg"
[[ -s "$icon" ]] || fail "no icon"
grep -q '<svg' "$icon" || fail "the icon is not an SVG picture"

for f in lake.pcx big16.fnt mid12.fnt; do
    cmp -s "$examples/$f" "$prefix/share/caption/$f" || fail "share/caption lacks the sample $f"
done
for f in "$examples"/fonts/*.fnt; do
    [[ -e "$f" && "$f" != "$stray_font" ]] || continue
    cmp -s "$f" "$prefix/share/caption/fonts/$(basename "$f")" || fail "share/caption/fonts lacks $(basename "$f")"
done
[[ ! -e "$prefix/share/caption/$(basename "$stray")" ]] || fail "a stray picture in examples/ was installed"
[[ ! -e "$prefix/share/caption/fonts/$(basename "$stray_font")" ]] ||
    fail "a stray font in examples/fonts was installed"
doc="$prefix/share/doc/caption"
[[ -s "$doc/copyright" ]] || fail "no share/doc/caption/copyright"
grep -q 'MIT License' "$doc/copyright" || fail "copyright lacks the MIT licence"
grep -q 'SIL OPEN FONT LICENSE' "$doc/copyright" || fail "copyright lacks the notices"
# The changelog's latest entry is the version the program reports.
latest=$(zcat "$doc/changelog.gz" 2>/dev/null | head -n 1)
[[ "$latest" == "caption ($(env -u DISPLAY "$prefix/bin/caption" --version | cut -d' ' -f2))"* ]] ||
    fail "the changelog's latest entry '$latest' is not this version"
echo "install tree: ${#programs[@]} programs, man pages, desktop entry, icon, samples, copyright, changelog: all in place"
