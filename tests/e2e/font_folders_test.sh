# Load Font started where no font lies: it opens among the machine's fonts.
# A program with its ready fonts installed beside it (../share/caption/fonts
# from its folder) opens there, and the font taken from that folder joins
# the samples; one without them opens on the system's fonts
# (/usr/share/fonts), whose fonts lie in folders of their own.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
LOAD_FONT="580 380"
ROW0_X=168 ROW0_Y=188   # list row 0, 144x8; row r lies 8r below

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures"
cp "$EXAMPLES/lake.pcx" "$pictures/"
# The program as installed, with one ready font, and as copied on its own.
installed="$E2E_WORK/installed"
mkdir -p "$installed/bin" "$installed/share/caption/fonts" "$E2E_WORK/alone/bin"
cp "$E2E_CAPTION" "$installed/bin/caption"
cp "$E2E_CAPTION" "$E2E_WORK/alone/bin/caption"
cp "$EXAMPLES/mid12.fnt" "$installed/share/caption/fonts/"

row_ink() { e2e_count_colour "$1" $ROW0_X $((ROW0_Y + 8 * $2)) 144 8 "$3" "$4" "$5"; }
# The ready fonts' folder: one file (black) in row 0, no folder, row 1 empty.
ready_fonts_listed() {
    e2e_selector_shown "$1" && (($(row_ink "$1" 0 0 0 0) > 20)) &&
        (($(row_ink "$1" 0 255 0 0) == 0)) && (($(row_ink "$1" 1 255 255 255) == 144 * 8))
}
# The system's fonts: folders (red) from row 0 on, and no file among them.
system_fonts_listed() {
    local r
    e2e_selector_shown "$1" || return 1
    (($(row_ink "$1" 0 255 0 0) > 20)) || return 1
    for r in 0 1 2 3; do (($(row_ink "$1" $r 0 0 0) == 0)) || return 1; done
}
font_panel() { e2e_region_sum "$1" 320 0 320 348; }
new_sample_shown() { e2e_editor_shown "$1" && [[ "$(font_panel "$1")" != "$panel" ]]; }

e2e_start_x
E2E_CAPTION="$installed/bin/caption"
e2e_start_program "$pictures" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot installed_editor e2e_editor_shown 20
panel=$(font_panel "$E2E_SHOT")
e2e_click $LOAD_FONT
e2e_wait_shot ready_fonts ready_fonts_listed 10
e2e_double_press_row0
e2e_move 400 300
e2e_wait_shot ready_font_loaded new_sample_shown 10
e2e_key ctrl+q
e2e_wait_exit 20

E2E_CAPTION="$E2E_WORK/alone/bin/caption"
e2e_start_program "$pictures" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_screen e2e_editor_shown 20
e2e_click $LOAD_FONT
e2e_wait_shot system_fonts system_fonts_listed 10
e2e_click $E2E_SELECTOR_CANCEL
e2e_wait_screen e2e_editor_shown 10
e2e_key ctrl+q
e2e_wait_exit 20
exit 0
