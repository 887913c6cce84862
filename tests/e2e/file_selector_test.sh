# The first picture selector: it opens centred over the start-up screen in the
# directory the program was started in, lists the subdirectory in red and the
# pictures (every kind it opens, BIG.PCX too, but not notes.txt), goes into the subdirectory and back, and "Cancel" ends the
# program with status 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

# Dialog layout on the 640x480 screen: the 320x200 box at (160, 140).
BOX_X=160 BOX_Y=140 BOX_R=479 BOX_B=339
ROW0_X=168 ROW0_Y=188     # list row 0, 144x8; row r lies 8r below
CANCEL_X=377 CANCEL_Y=330 # middle of "Cancel" (344, 324, 66x12)

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures/holidays"
touch "$pictures/beach.pcx" "$pictures/harbour.pcx" "$pictures/notes.txt" "$pictures/BIG.PCX"

# The first view, every part of it: the wait below holds out for all of it,
# since the dialog may be caught on the screen half drawn.
first_view() {
    local shot=$1 r
    # The box and its frame, and the screen around it untouched.
    e2e_expect_pixel "$shot" $BOX_X $BOX_Y 0 0 0 "top-left corner of the frame"
    e2e_expect_pixel "$shot" $BOX_R $BOX_Y 0 0 0 "top-right corner of the frame"
    e2e_expect_pixel "$shot" $BOX_X $BOX_B 0 0 0 "bottom-left corner of the frame"
    e2e_expect_pixel "$shot" $BOX_R $BOX_B 0 0 0 "bottom-right corner of the frame"
    e2e_expect_pixel "$shot" $((BOX_X + 1)) $((BOX_Y + 1)) 255 255 255 "inside the box"
    e2e_expect_pixel "$shot" $((BOX_X - 2)) $((BOX_Y - 2)) 255 255 255 "left of and above the box"
    e2e_expect_pixel "$shot" $((BOX_R + 2)) $((BOX_B + 2)) 255 255 255 "right of and below the box"
    # "Cancel" is filled red, "Select" green (fill colours 2 and 3).
    e2e_expect_pixel "$shot" 346 326 255 0 0 "Cancel button"
    e2e_expect_pixel "$shot" 238 326 0 255 0 "Select button"
    # The title "Pick image" in green, 80 pixels wide at (280, 142).
    (($(e2e_count_colour "$shot" 280 142 80 8 0 255 0) > 20)) || e2e_fail "no green title"
    # Rows: holidays (a directory, red), BIG.PCX, beach.pcx and harbour.pcx
    # (black); notes.txt is filtered out, so row 4 is empty.
    (($(e2e_count_colour "$shot" $ROW0_X $ROW0_Y 144 8 255 0 0) > 20)) || e2e_fail "row 0 is not red"
    for r in 1 2 3; do
        (($(e2e_count_colour "$shot" $ROW0_X $((ROW0_Y + 8 * r)) 144 8 0 0 0) > 20)) ||
            e2e_fail "row $r shows no file"
    done
    (($(e2e_count_colour "$shot" $ROW0_X $((ROW0_Y + 32)) 144 8 255 255 255) == 144 * 8)) ||
        e2e_fail "row 4 is not empty"
}
# A subshell, so that a failed check ends only the check.
first_view_shown() { (first_view "$1"); }

e2e_start_x
e2e_start_program "$pictures"
e2e_wait_window 20
e2e_wait_screen first_view_shown 20
e2e_screenshot selector

# Into the empty directory and back up with the parent button.
PARENT_X=183 PARENT_Y=171 # middle of the up arrow (172, 164, 24x16)
row0_empty() { (($(e2e_count_colour "$1" $ROW0_X $ROW0_Y 144 8 255 255 255) == 144 * 8)); }
row0_red() { (($(e2e_count_colour "$1" $ROW0_X $ROW0_Y 144 8 255 0 0) > 20)); }
e2e_click $((ROW0_X + 30)) $((ROW0_Y + 4))
e2e_move 600 20   # the pointer off the row
e2e_wait_screen row0_empty 10
e2e_screenshot inside
e2e_click $PARENT_X $PARENT_Y
e2e_wait_screen row0_red 10

e2e_click $CANCEL_X $CANCEL_Y
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Cancel"
