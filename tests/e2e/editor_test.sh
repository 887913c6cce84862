# A whole editing session with the real program: pick the sample picture,
# type a caption, pick a run of colours, stamp it, undo, stamp again
# elsewhere, save under a new name, load a sample font and choose it, quit.
# The saved file must differ from the original only where the second stamp
# went, and keep the original's header and palette.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
PCX_CHECK="$(dirname "$E2E_CAPTION")/pcx_check"
[[ -x "$PCX_CHECK" ]] || e2e_fail "no pcx_check beside the program"

# File selector layout on the 640x480 screen.
BOX_X=160 BOX_Y=140
# Editor layout.
SAVE_X=560 SAVE_Y=360 UNDO_X=380 UNDO_Y=380 LOAD_FONT_X=580 LOAD_FONT_Y=380
QUIT_X=480 QUIT_Y=400
CAPTION="Hello"          # 5 characters of font 1: 40 x 16 pixels
STAMP_X=60 STAMP_Y=120   # where the kept stamp goes

work="$E2E_WORK/session"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$EXAMPLES/big16.fnt" "$work/"

selector_open() { [[ $(e2e_pixel "$1" $BOX_X $BOX_Y) == "0 0 0" ]]; }
selector_closed() { ! selector_open "$1"; }
# The selector with its list drawn: a file name in row 0.
selector_ready() { selector_open "$1" && (($(e2e_count_colour "$1" 168 188 144 8 0 0 0) > 20)); }
# The file name field, 200x9 at (216, 172): a click on a file row fills it.
# The editor screen: the "Quit" label in black below the buttons.
editor_shown() { (($(e2e_count_colour "$1" 464 395 32 14 0 0 0) > 10)); }
# The pointer drawn at rest at (400, 300), on the white right of the palette.
pointer_at_rest() { (($(e2e_count_colour "$1" 396 296 16 20 0 0 0) > 20)); }
# Dark text on the status line under the picture.
status_shown() { (($(e2e_count_colour "$1" 30 202 184 8 0 0 0) > 20)); }
# Each of the caption's five character cells on the caption line inked.
caption_shown() {
    local i
    for ((i = 0; i < 5; i++)); do
        (($(e2e_count_colour "$1" $((8 * i)) 455 8 16 255 255 255) < 8 * 16 - 4)) || return 1
    done
}
cell_inked() { (($(e2e_count_colour "$1" $((8 * $2)) 455 8 16 255 255 255) < 8 * 16)); }
latin1_typed() { cell_inked "$1" 5 && cell_inked "$1" 6; }
latin1_gone() { ! cell_inked "$1" 5 && ! cell_inked "$1" 6; }
# Markers in black on white: "B" on the swatch of colour 52, "E" on 92.
first_marked() { (($(e2e_count_colour "$1" 84 248 8 12 255 255 255) > 10)); }
last_marked() { (($(e2e_count_colour "$1" 244 272 8 12 255 255 255) > 10)); }
# The run 52 to 92 is wider than the caption: every column its own colour.
caption_striped() { (($(e2e_count_colours "$1" 0 455 40 16) > 10)); }
caption_in_run() { caption_shown "$1" && last_marked "$1" && caption_striped "$1"; }
# "Selected Font" right of the caption in black on white, as the other
# labels, whatever the run.
label_in_black() {
    (($(e2e_count_colour "$1" 320 455 104 16 0 0 0) > 40)) &&
        (($(e2e_count_colours "$1" 320 455 104 16) == 2))
}
# The loaded font's sample line below the three built-in ones.
font_sample_shown() { (($(e2e_count_colour "$1" 320 42 200 16 0 0 0) > 20)); }
# The loaded font chosen: "Selected Font" and the caption wider than in font 1.
font_chosen() {
    (($(e2e_count_colour "$1" 430 440 200 40 255 255 255) < 200 * 40 - 20)) &&
        (($(e2e_count_colour "$1" 44 440 40 40 255 255 255) < 40 * 40 - 20))
}

# The picture area of two screenshots, pixel for pixel.
picture_pixels() {
    /usr/bin/convert "$1" -crop "320x200+${E2E_WIN_X}+${E2E_WIN_Y}" +repage -depth 8 rgb:- | md5sum
}
same_picture() { [[ "$(picture_pixels "$1")" == "$(picture_pixels "$2")" ]]; }
picture_restored() {
    same_picture "$loaded" "$1" || { echo "Undo Text did not restore the picture" >&2; return 1; }
}

# caption_at REFERENCE X Y W H SHOT: the picture differs from the reference
# screenshot's, and only inside the W x H box at (X, Y): the caption stands
# there, as a preview or stamped, and nowhere else.
caption_at() {
    local box x1 y1 x2 y2
    box=$(e2e_changed_box "$1" "$6" 0 0 320 200)
    [[ "$box" != none ]] || { echo "the picture is as in $1" >&2; return 1; }
    read -r x1 y1 x2 y2 <<<"$box"
    ((x1 >= $2 && y1 >= $3 && x2 < $2 + $4 && y2 < $3 + $5)) ||
        { echo "the picture changed at $box, not within the box at ($2, $3)" >&2; return 1; }
}
# The caption in font 1, 40x16, over the picture as loaded.
preview_100_80() { status_shown "$1" && caption_at "$loaded" 100 80 40 16 "$1"; }
preview_80_130() { caption_at "$loaded" 80 130 40 16 "$1"; }
preview_60_120() { caption_at "$loaded" $STAMP_X $STAMP_Y 40 16 "$1"; }
stamp_kept() { pointer_at_rest "$1" && caption_at "$loaded" $STAMP_X $STAMP_Y 40 16 "$1"; }
# The caption in the loaded font, its size taken from the caption line.
big_preview_30_150() { caption_at "$stamped_again" 30 150 $big_w $big_h "$1"; }
big_preview_20_140() { caption_at "$stamped_again" 20 140 $big_w $big_h "$1"; }

e2e_start_x
e2e_bind_keys eacute EuroSign   # typed below
e2e_start_program "$work"
e2e_wait_window 20
e2e_wait_shot picture_selector selector_ready 20

# The picture: a double press on its row (the only .pcx file there).
e2e_double_press_row0
e2e_wait_screen editor_shown 20
e2e_move 400 300         # the pointer off the picture for the screenshots
e2e_wait_shot loaded pointer_at_rest 10
loaded=$E2E_SHOT

# A caption, then a run of colours 52 to 92, sunset pinks to yellows (left
# press on the first swatch, right press on the last).
e2e_type "$CAPTION"
e2e_wait_screen caption_shown 10
# A Latin-1 letter joins the caption; a character beyond Latin-1 adds
# nothing, so the x after it takes the next cell; Backspace takes one each.
e2e_type "é€x"
e2e_wait_shot latin1 latin1_typed 10
cell_inked "$E2E_SHOT" 7 && e2e_fail "a character beyond Latin-1 was typed"
e2e_key BackSpace BackSpace
e2e_wait_screen latin1_gone 10
e2e_click 90 254
e2e_wait_screen first_marked 10
e2e_click 250 278 3
e2e_wait_shot caption caption_in_run 10
label_in_black "$E2E_SHOT" || e2e_fail "the font label is not in black after the run was picked"

# Over the picture the caption follows the pointer, with the status line.
e2e_move 150 40
e2e_move 100 80
e2e_wait_shot preview preview_100_80 10
same_picture "$loaded" "$E2E_SHOT" && e2e_fail "no preview over the picture"

# Stamp, leave the picture, undo: the picture is as it was loaded.
e2e_click 100 80
e2e_move 400 300
e2e_wait_shot stamped pointer_at_rest 10
same_picture "$loaded" "$E2E_SHOT" && e2e_fail "the stamp left no caption in the picture"
e2e_click $UNDO_X $UNDO_Y
e2e_wait_shot undone picture_restored 10

# The stamp that stays.
e2e_move $((STAMP_X + 20)) $((STAMP_Y + 10))
e2e_wait_shot preview_again preview_80_130 10
e2e_move $STAMP_X $STAMP_Y
e2e_wait_shot preview_kept preview_60_120 10
e2e_click $STAMP_X $STAMP_Y
e2e_move 400 300
e2e_wait_shot stamped_again stamp_kept 10
stamped_again=$E2E_SHOT

# Save Picture under a new name: Escape empties the name field, the first
# Enter applies the typed name, the second takes it. The first shows nothing
# (the list stays filtered by .pcx), and there is nothing to wait for: keys
# queue up in the program and each pass of the dialog takes them in order.
e2e_click $SAVE_X $SAVE_Y
e2e_wait_shot save_selector selector_ready 10
e2e_key Escape
e2e_type "captioned.pcx"
e2e_key Return Return
e2e_wait_screen selector_closed 10
e2e_wait_file "$work/captioned.pcx"

# Load Font: the selector opens where the program started and lists the
# sample font in row 0; its sample line appears below the built-in ones.
e2e_click $LOAD_FONT_X $LOAD_FONT_Y
e2e_wait_shot font_selector selector_ready 10
e2e_double_press_row0
e2e_wait_screen selector_closed 10
e2e_wait_screen font_sample_shown 10
# Choosing it redraws the caption in it; the preview over the picture too.
e2e_click 400 50
e2e_wait_shot font_chosen font_chosen 10
read -r _ gy1 gx2 gy2 <<<"$(e2e_changed_box "$loaded" "$E2E_SHOT" 0 420 320 60)"
# The sample font's glyphs reach the top row of its cells.
big_w=$((gx2 + 1)) big_h=$((gy2 - gy1 + 1))
e2e_move 30 150
e2e_wait_shot big_preview big_preview_30_150 10
e2e_move 20 140
e2e_wait_shot editor big_preview_20_140 10

e2e_click $QUIT_X $QUIT_Y
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"

# The saved picture: changed only inside the second stamp's box, header and
# palette as they were.
report=$("$PCX_CHECK" diff "$EXAMPLES/lake.pcx" "$work/captioned.pcx") ||
    e2e_fail "pcx_check could not read the pictures"
e2e_log "$report"
read -r _ x1 y1 x2 y2 count <<<"$(grep '^changed' <<<"$report")"
[[ "$x1" != none ]] || e2e_fail "the saved picture has no caption"
((x1 >= STAMP_X && y1 >= STAMP_Y && x2 <= STAMP_X + 39 && y2 <= STAMP_Y + 15)) ||
    e2e_fail "pixels changed outside the caption's box: $x1 $y1 $x2 $y2"
((count > 40)) || e2e_fail "only $count pixels of caption in the saved picture"
grep -qx "header same" <<<"$report" || e2e_fail "the header changed"
grep -qx "palette same" <<<"$report" || e2e_fail "the palette changed"
