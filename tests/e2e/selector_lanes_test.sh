# Each selector keeps its own pattern buttons. Load Picture, titled for
# pictures, offers the picture kinds; a TrueType font taken in Load Font
# never shows among them afterwards; Save Picture offers only the kinds it
# writes (pcx, png), its other buttons empty, and a press on one of those
# changes nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
LOAD_PICTURE="400 360" LOAD_FONT="580 380"
# The selector's row of pattern buttons: "*" at x 220, then the five
# extensions 32 apart from x 252, each 24x8 at y 162; the title, green, on
# the row at y 142, centred on x 320; the name line from x 220 at y 172.
BUTTONS_Y=162
button_x() { echo $((252 + 32 * ($1 - 1))); }
button_ink() { e2e_count_colour "$1" "$(button_x "$2")" $BUTTONS_Y 24 8 0 0 0; }
buttons_sum() { e2e_region_sum "$1" 220 $BUTTONS_Y 184 8; }
name_line() { e2e_region_sum "$1" 220 172 "$2" 9; }

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures"
cp "$EXAMPLES/lake.pcx" "$pictures/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$pictures/sans.ttf" ||
    e2e_fail "no DejaVu Sans (fonts-dejavu-core) to take"

# The title's green columns, "FIRST LAST" in window coordinates.
title_columns() {
    /usr/bin/convert "$1" -crop "320x8+$((160 + E2E_WIN_X))+$((142 + E2E_WIN_Y))" +repage \
        -depth 8 txt:- | awk -F'[(),]' -v x0=160 '
            NR > 1 && $4 > 200 && $3 < 60 && $5 < 60 {
                x = $1 + x0; if (first == "" || x < first) first = x; if (x > last) last = x }
            END { print first, last }'
}
# "Pick image", ten characters of 8 pixels centred on x 320: from x 280 to 359.
picture_title() {
    local first last
    read -r first last <<<"$(title_columns "$1")"
    [[ -n "$first" ]] && ((first >= 280 && first <= 282 && last >= 352 && last <= 359))
}
# A picture selector: its title, and a kind on each of the five buttons.
picture_selector() {
    local b
    e2e_selector_shown "$1" && picture_title "$1" || return 1
    for b in 1 2 3 4 5; do (($(button_ink "$1" $b) > 5)) || return 1; done
}
# The save selector: pcx and png, the other three buttons blank.
save_selector() {
    e2e_selector_shown "$1" && (($(button_ink "$1" 1) > 5)) && (($(button_ink "$1" 2) > 5)) &&
        (($(button_ink "$1" 3) == 0)) && (($(button_ink "$1" 4) == 0)) &&
        (($(button_ink "$1" 5) == 0))
}
size_asked() { (($(e2e_count_colour "$1" 240 215 160 50 0 255 0) > 1000)); }
font_row_shown() { e2e_selector_shown "$1" && (($(e2e_count_colour "$1" 168 188 144 8 0 0 0) > 20)); }

e2e_start_x
e2e_start_program "$pictures" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_screen e2e_editor_shown 20

e2e_click $LOAD_PICTURE
e2e_wait_shot picture_before picture_selector 10
picture_buttons=$(buttons_sum "$E2E_SHOT")
e2e_click $E2E_SELECTOR_CANCEL
e2e_wait_screen e2e_editor_shown 10

# sans.ttf, the only font there, in row 0: taken, and the size question
# taken back (Escape empties the answer, Enter gives it).
e2e_click $LOAD_FONT
e2e_wait_shot font_selector font_row_shown 10
e2e_double_press_row0
e2e_wait_shot size_question size_asked 10
e2e_key Escape Return
e2e_wait_screen e2e_editor_shown 10

e2e_click $LOAD_PICTURE
e2e_wait_shot picture_after picture_selector 10
[[ "$(buttons_sum "$E2E_SHOT")" == "$picture_buttons" ]] ||
    e2e_fail "the picture selector's pattern buttons changed after a font was taken"
e2e_click $E2E_SELECTOR_CANCEL
e2e_wait_screen e2e_editor_shown 10

# Save: a press on an empty button, then Backspace. Had the press set its
# pattern ("*."), Backspace would leave "*"; pressed in vain, it takes the
# last character of the pattern the line opened with, "*.@(pcx|png)".
e2e_click $E2E_SAVE_PICTURE
e2e_wait_shot save save_selector 10
opened_line=$(name_line "$E2E_SHOT" 200)
opened_start=$(name_line "$E2E_SHOT" 80)
e2e_click $(($(button_x 3) + 12)) $((BUTTONS_Y + 4))
e2e_key BackSpace
e2e_move 600 20   # the pointer off the buttons
edited_in_vain() {
    [[ "$(name_line "$1" 200)" != "$opened_line" ]] && save_selector "$1" &&
        [[ "$(name_line "$1" 80)" == "$opened_start" ]]
}
e2e_wait_shot save_edited edited_in_vain 10
e2e_click $E2E_SELECTOR_CANCEL
e2e_wait_screen e2e_editor_shown 10
e2e_key ctrl+q
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"
exit 0
