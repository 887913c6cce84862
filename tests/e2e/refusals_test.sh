# What the editor refuses and what it asks first: a file that is not a
# 320x200 256-colour picture is refused with an alert while the old picture
# stays; a FIFO is refused at once; Quit, or the window's close button, with
# a stamp not saved asks and Cancel keeps the editor; saving onto another
# existing file asks and Cancel leaves it alone; a name without an extension
# is saved with ".pcx", which the status line reports; once saved, Quit ends
# the program at once.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

ROW0_X=200 ROW0_Y=192     # the middle of the selector's list row 0; row r lies 8r below
LOAD_PICTURE="400 360" SAVE_PICTURE="560 360" QUIT="460 400"

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures"
sample="$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx"
cp "$sample" "$pictures/lake.pcx"
cp "$sample" "$pictures/other.pcx"
mkfifo "$pictures/fifo.pcx"
# A PNG signature where a PCX header belongs.
{ printf '\x89PNG\r\n\x1a\n'; head -c 300 /dev/zero; } >"$pictures/wrong.pcx"
# Listed in this order: fifo.pcx, lake.pcx, other.pcx, wrong.pcx.
row_y() { echo $((ROW0_Y + 8 * $1)); }

# The alerts' title word ("What?", "Hmm..") is drawn in red near the
# middle of the screen, where nothing else is red.
alert_shown() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) > 10)); }
no_alert() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) == 0)); }
selector_shown() { (e2e_expect_pixel "$1" 346 326 255 0 0 "Cancel button"); }
# The editor: "Load Picture" drawn, no dialog over the middle.
editor_shown() { (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && no_alert "$1"; }

e2e_start_x
e2e_start_program "$pictures"
e2e_wait_window 20
e2e_wait_screen selector_shown 20
e2e_click $ROW0_X "$(row_y 1)" 3   # lake.pcx
e2e_move 600 300                    # the pointer off the picture
e2e_wait_shot editor editor_shown 20
picture=$(e2e_region_sum "$E2E_SHOT" 0 0 320 200)

# A file that is not such a picture: refused, the old picture stays.
e2e_click $LOAD_PICTURE
e2e_wait_screen selector_shown 10
e2e_click $ROW0_X "$(row_y 3)" 3   # wrong.pcx
e2e_wait_shot wrong_refused alert_shown 10
e2e_key Return
e2e_move 600 300
e2e_wait_shot after_wrong editor_shown 10
[[ "$(e2e_region_sum "$E2E_SHOT" 0 0 320 200)" == "$picture" ]] ||
    e2e_fail "the picture changed after a refused file"

# A FIFO: refused at once, not waited on.
e2e_click $LOAD_PICTURE
e2e_wait_screen selector_shown 10
e2e_click $ROW0_X "$(row_y 0)" 3   # fifo.pcx
e2e_wait_shot fifo_refused alert_shown 5
e2e_key Return
e2e_wait_screen editor_shown 10

# A stamp, then Quit: asked, and Cancel (the default) keeps the editor.
e2e_type "Hi"
e2e_click 100 100
e2e_move 460 440
e2e_click $QUIT
e2e_wait_shot quit_asks alert_shown 10
e2e_key Return
e2e_wait_screen editor_shown 10
kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "Cancel ended the program"
# The window's close button asks the same.
"$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "the close request could not be sent"
e2e_wait_shot close_asks alert_shown 10
e2e_key Return
e2e_wait_screen editor_shown 10
kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "Cancel after the close button ended the program"

# Saving onto another existing file asks; Cancel leaves it as it was.
e2e_click $SAVE_PICTURE
e2e_wait_screen selector_shown 10
e2e_click $ROW0_X "$(row_y 2)" 3   # other.pcx
e2e_wait_shot replace_asks alert_shown 10
e2e_key Return
e2e_wait_screen editor_shown 10
cmp -s "$sample" "$pictures/other.pcx" || e2e_fail "other.pcx was replaced after Cancel"

# A new name without an extension: saved as fresh.pcx, and the status line says so.
e2e_click $SAVE_PICTURE
e2e_wait_screen selector_shown 10
e2e_key Escape
e2e_type "fresh"
e2e_key Return Return
saved_shown() { (($(e2e_count_colour "$1" 30 200 120 10 0 0 0) > 40)); }
e2e_wait_shot saved saved_shown 10
[[ -f "$pictures/fresh.pcx" ]] || e2e_fail "fresh.pcx was not written"

# Everything saved: Quit ends the program at once.
e2e_click $QUIT
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"
