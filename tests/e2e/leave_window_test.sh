# Leaving the window: on a screen larger than the editor's window, the
# pointer taken from over the picture straight off the window (right of it,
# below it, and after the keys placed the preview) leaves the picture as it
# is, with no preview, and the status line empty; back over the picture the
# preview and the status line come back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
work="$E2E_WORK/pictures"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$work/"

# Nothing on the status line: white from the picture's edge to the palette.
status_empty() { (($(e2e_count_colour "$1" 0 200 320 12 255 255 255) == 320 * 12)); }
left() { status_empty "$1" && [[ "$(e2e_picture_sum "$1")" == "$opened" ]]; }
previewed() { e2e_status_shown "$1" && [[ "$(e2e_picture_sum "$1")" != "$opened" ]]; }

e2e_start_x 800x600
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot loaded e2e_pointer_at_rest 20
opened=$(e2e_picture_sum "$E2E_SHOT")
e2e_type "Away"

# leave NAME X Y: from over the picture to (X, Y) off the window at once.
leave() {
    e2e_wait_shot "$1_over" previewed 10
    e2e_move "$2" "$3"
    e2e_wait_shot "$1_left" left 10
}
e2e_move 110 90
e2e_move 100 80
leave right 700 80
e2e_move 300 190
leave below 300 560
e2e_move 50 50
e2e_key Right Right Down
leave after_keys 760 590
e2e_move 120 100
e2e_wait_shot back previewed 10
