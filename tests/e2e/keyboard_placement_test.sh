# Placing the caption by keys: with the pointer over the picture the arrows
# move the preview a pixel, with Shift eight; Enter stamps where it stands;
# Ctrl+E centres it across the picture at its height and Enter stamps again.
# The status line says the place as it does for the pointer there, the
# caption's text is untouched by those keys, and the saved picture holds
# the two stamps at exactly those pixels, as the headless stamp puts them.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
e2e_tools pcx_check caption-stamp

CAPTION="Key"      # three cells of font 1: 24x16
COLOUR=56          # a pink of the sample's palette; swatch at (170, 254)
START_X=50 START_Y=50
# Right three and up one, then with Shift down one and left one.
KEYED_X=$((START_X + 3 - 8)) KEYED_Y=$((START_Y - 1 + 8))
CENTRED_X=$(((320 - 24) / 2))

work="$E2E_WORK/pictures"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$work/"

caption_line() { e2e_region_sum "$1" 0 440 320 40; }
status_line() { e2e_region_sum "$1" 0 200 320 12; }
# The picture area differs from the one in the last shot taken.
moved() { [[ "$(e2e_picture_sum "$1")" != "$last_picture" ]]; }
# Each of the caption's cells on the caption line inked in the colour.
caption_typed() {
    local i
    for ((i = 0; i < 3; i++)); do
        (($(e2e_count_colour "$1" $((8 * i)) 455 8 16 $pink) > 5)) || return 1
    done
}
preview_shown() { e2e_status_shown "$1" && moved "$1"; }
# wait_moved NAME: the preview moved and holds still; its shot becomes the last.
wait_moved() {
    e2e_wait_shot "$1" moved 10
    last_picture=$(e2e_picture_sum "$E2E_SHOT")
}

e2e_start_x
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot loaded e2e_pointer_at_rest 20
last_picture=$(e2e_picture_sum "$E2E_SHOT")

e2e_type "$CAPTION"
pink=$(e2e_pixel "$E2E_SHOT" 170 254)
e2e_click 170 254
e2e_click 170 254 3
e2e_wait_shot typed caption_typed 10
typed=$(caption_line "$E2E_SHOT")

e2e_move $((START_X + 10)) $((START_Y + 10))
e2e_move $START_X $START_Y
e2e_wait_shot preview preview_shown 10
last_picture=$(e2e_picture_sum "$E2E_SHOT")

e2e_key Right Right Right Up
wait_moved arrows
# Shift held until the editor has moved the preview: it reads the Shift key
# as each arrow comes.
xdotool keydown Shift_L
e2e_key Down
wait_moved shift_down
e2e_key Left
wait_moved shift_left
xdotool keyup Shift_L
keyed=$E2E_SHOT

# Enter stamps under the preview, so the screen shows no change until the
# preview moves on: Ctrl+E takes it to the middle, and the stamp stays.
e2e_key Return ctrl+e
wait_moved centred
e2e_key Return
e2e_move 400 300
e2e_wait_shot stamped e2e_pointer_at_rest 10
[[ "$(caption_line "$E2E_SHOT")" == "$typed" ]] ||
    e2e_fail "the arrows, Shift, Enter or Ctrl+E changed the caption"

# The pointer where the keys took the preview: the same status line and the
# same caption there (the preview lies over its own stamp).
e2e_move $((KEYED_X + 1)) $KEYED_Y
e2e_move $KEYED_X $KEYED_Y
same_place() {
    [[ "$(status_line "$1")" == "$(status_line "$keyed")" &&
        "$(e2e_region_sum "$1" $((KEYED_X - 2)) $((KEYED_Y - 2)) 28 20)" == \
        "$(e2e_region_sum "$keyed" $((KEYED_X - 2)) $((KEYED_Y - 2)) 28 20)" ]]
}
e2e_wait_shot pointer_there same_place 10

e2e_move 400 300
e2e_save_as keyed.pcx
e2e_wait_file "$work/keyed.pcx"
e2e_wait_screen e2e_editor_shown 10
e2e_click $E2E_QUIT
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"

# The headless stamp puts the caption at both places, one after the other.
colour=$(e2e_palette_hex "$EXAMPLES/lake.pcx" $COLOUR)
picture="$EXAMPLES/lake.pcx"
for at in "$KEYED_X $KEYED_Y" "$CENTRED_X $KEYED_Y"; do
    out="$E2E_WORK/at ${at/ /,}"
    e2e_headless_stamp "$picture" "$out" pcx \
        "$(printf 'caption-recipe 1\ntext %s\nfont builtin:1\ncolours #%s\nat %s' "$CAPTION" "$colour" "$at")"
    picture="$out/lake.pcx"
done
report=$("$E2E_TOOLS/pcx_check" diff "$picture" "$work/keyed.pcx") ||
    e2e_fail "pcx_check could not read the pictures"
grep -qx "changed none" <<<"$report" ||
    e2e_fail "the stamps are not at ($KEYED_X, $KEYED_Y) and ($CENTRED_X, $KEYED_Y):" \
        "$(head -1 <<<"$report")"
