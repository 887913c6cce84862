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
ROW0_X=200 ROW0_Y=191    # inside list row 0
# Editor layout.
SAVE_X=560 SAVE_Y=360 UNDO_X=380 UNDO_Y=380 LOAD_FONT_X=580 LOAD_FONT_Y=380
QUIT_X=480 QUIT_Y=400
CAPTION="Hello"          # 5 characters of font 1: 40 x 16 pixels
STAMP_X=60 STAMP_Y=120   # where the kept stamp goes

work="$E2E_WORK/session"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$EXAMPLES/big16.fnt" "$work/"

move_to() { xdotool mousemove "$(($1 + E2E_WIN_X))" "$(($2 + E2E_WIN_Y))"; sleep 0.3; }

selector_open() { [[ $(e2e_pixel "$1" $BOX_X $BOX_Y) == "0 0 0" ]]; }
selector_closed() { ! selector_open "$1"; }
# The editor screen: the "Quit" label in black below the buttons.
editor_shown() { (($(e2e_count_colour "$1" 464 395 32 14 0 0 0) > 10)); }
# Dark text on the status line under the picture.
status_shown() { (($(e2e_count_colour "$1" 30 202 184 8 0 0 0) > 20)); }
# Anything but white where the caption stands on the caption line.
caption_shown() { (($(e2e_count_colour "$1" 0 455 40 16 255 255 255) < 40 * 16 - 20)); }
# The loaded font's sample line below the three built-in ones.
font_sample_shown() { (($(e2e_count_colour "$1" 320 42 200 16 0 0 0) > 20)); }

# The picture area of two screenshots, pixel for pixel.
picture_pixels() {
    /usr/bin/convert "$1" -crop "320x200+${E2E_WIN_X}+${E2E_WIN_Y}" +repage -depth 8 rgb:- | md5sum
}
same_picture() { [[ "$(picture_pixels "$1")" == "$(picture_pixels "$2")" ]]; }

double_press_row0() {
    e2e_click $ROW0_X $ROW0_Y
    sleep 0.3
    e2e_click $ROW0_X $ROW0_Y
}

e2e_start_x
e2e_start_program "$work"
e2e_wait_window 20
e2e_wait_screen selector_open 20

# The picture: a double press on its row (the only .pcx file there).
double_press_row0
e2e_wait_screen editor_shown 20
move_to 400 300          # the pointer off the picture for the screenshots
sleep 0.5
e2e_screenshot loaded
loaded=$E2E_SHOT

# A caption, then a run of colours 52 to 92, sunset pinks to yellows (left
# press on the first swatch, right press on the last).
e2e_type "$CAPTION"
e2e_wait_screen caption_shown 10
e2e_click 90 254
e2e_click 250 278 3
sleep 0.5
e2e_screenshot caption

# Over the picture the caption follows the pointer, with the status line.
move_to 150 40
move_to 100 80
e2e_wait_screen status_shown 10
sleep 0.3
e2e_screenshot preview
same_picture "$loaded" "$E2E_SHOT" && e2e_fail "no preview over the picture"

# Stamp, leave the picture, undo: the picture is as it was loaded.
e2e_click 100 80
move_to 400 300
sleep 0.3
e2e_screenshot stamped
same_picture "$loaded" "$E2E_SHOT" && e2e_fail "the stamp left no caption in the picture"
e2e_click $UNDO_X $UNDO_Y
sleep 0.5
e2e_screenshot undone
same_picture "$loaded" "$E2E_SHOT" || e2e_fail "Undo Text did not restore the picture"

# The stamp that stays.
move_to $((STAMP_X + 20)) $((STAMP_Y + 10))
move_to $STAMP_X $STAMP_Y
e2e_click $STAMP_X $STAMP_Y
move_to 400 300
sleep 0.3
e2e_screenshot stamped_again

# Save Picture under a new name: Escape empties the name field, the first
# Enter applies the typed name, the second takes it.
e2e_click $SAVE_X $SAVE_Y
e2e_wait_screen selector_open 10
e2e_screenshot save_selector
e2e_key Escape
e2e_type "captioned.pcx"
e2e_key Return
sleep 0.3
e2e_key Return
e2e_wait_screen selector_closed 10
for ((i = 0; i < 50; i++)); do
    [[ -s "$work/captioned.pcx" ]] && break
    sleep 0.1
done
[[ -s "$work/captioned.pcx" ]] || e2e_fail "the picture was not saved"

# Load Font: the selector opens where the program started and lists the
# sample font in row 0; its sample line appears below the built-in ones.
e2e_click $LOAD_FONT_X $LOAD_FONT_Y
e2e_wait_screen selector_open 10
double_press_row0
e2e_wait_screen selector_closed 10
e2e_wait_screen font_sample_shown 10
# Choosing it redraws the caption in it; the preview over the picture too.
e2e_click 400 50
sleep 0.5
move_to 30 150
move_to 20 140
sleep 0.3
e2e_screenshot editor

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
