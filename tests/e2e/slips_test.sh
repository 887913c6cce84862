# The slips a first-time hand makes, with the real program: a press that
# leaves the "changes not saved" alert after crossing its Quit button acts
# on nothing; a name typed over the save selector's pattern is the name
# saved; Control with a digit or a bracket types nothing into the caption
# (Control+[ is not Escape, which would empty it).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

SAVE_PICTURE="560 360" QUIT="460 400"
ALERT_QUIT="243 263"   # the alert's "Quit" button, over the palette

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures"
cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx" "$pictures/"

# The alerts' title word is drawn in red near the middle of the screen.
alert_shown() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) > 10)); }
no_alert() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) == 0)); }
selector_shown() { (e2e_expect_pixel "$1" 346 326 255 0 0 "Cancel button"); }
editor_shown() { (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && no_alert "$1"; }
# Two character cells of the caption line inked, the third blank.
caption_hi() {
    (($(e2e_count_colour "$1" 0 455 8 16 255 255 255) < 8 * 16 - 4)) &&
        (($(e2e_count_colour "$1" 8 455 8 16 255 255 255) < 8 * 16 - 4)) &&
        (($(e2e_count_colour "$1" 16 455 8 16 255 255 255) == 8 * 16))
}

# glide X1 Y1 X2 Y2: the pointer from one point to the other in 10-pixel steps.
glide() {
    local x=$1 y=$2 steps i
    steps=$(( (${3} - x) / 10 ))
    ((steps < 0)) && steps=$((-steps))
    local dy=$(( (${4} - y) / 10 ))
    ((dy < 0)) && dy=$((-dy))
    ((dy > steps)) && steps=$dy
    ((steps == 0)) && steps=1
    for ((i = 1; i <= steps; i++)); do
        e2e_move $((x + (${3} - x) * i / steps)) $((y + (${4} - y) * i / steps))
    done
}

e2e_start_x
e2e_start_program "$pictures" lake.pcx
e2e_wait_window 20
e2e_wait_screen editor_shown 20

# Control+1 and Control+[ type nothing: the caption stays "Hi".
e2e_type "Hi"
e2e_key ctrl+1 ctrl+bracketleft ctrl+comma
e2e_wait_shot caption_kept caption_hi 10

# A stamp, then Quit asks. Over the alert's Quit, out of the alert and a
# press on the picture: nothing happens there, and the alert still waits
# for its answer, Cancel by Return.
e2e_click 100 100
e2e_move 460 440
e2e_click $QUIT
e2e_wait_shot quit_asks alert_shown 10
glide 460 400 $ALERT_QUIT
# Out through the button's lower edge, then round the alert to the picture.
glide $ALERT_QUIT 243 293
glide 243 293 100 293
glide 100 293 100 100
e2e_click 100 100
e2e_wait_shot still_asks alert_shown 5
e2e_key Return
e2e_move 600 300
e2e_wait_shot kept editor_shown 10
kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "a press outside the alert quit the program"

# Save Picture: the name line holds the pattern, and the name typed over it
# (no Escape first) is the name saved.
e2e_click $SAVE_PICTURE
e2e_wait_screen selector_shown 10
e2e_type "lake2"
e2e_key Return Return
e2e_wait_file "$pictures/lake2.pcx"
e2e_move 600 300
e2e_wait_shot saved editor_shown 10

# Saved: Quit ends the program at once.
e2e_click $QUIT
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"
