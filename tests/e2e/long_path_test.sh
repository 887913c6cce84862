# A picture a few folders deep, named on the command line by an absolute
# path of 300 bytes (as a desktop passes it), opens; a stamp saved under a
# new name lands beside it, in that folder, not in one named by a cut path.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

SAVE_PICTURE="560 360"

# Folders under the work directory until the picture's path is 300 bytes.
folder="$E2E_WORK"
while ((${#folder} + 1 + 100 + 1 + 20 < 300)); do
    folder="$folder/$(printf 'f%.0s' {1..100})"
done
picture="$folder/$(printf 'p%.0s' $(seq $((300 - ${#folder} - 1 - 4)))).pcx"
((${#picture} == 300)) || e2e_fail "the picture's path is ${#picture} bytes, not 300"
mkdir -p "$folder"
cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx" "$picture"
# The cut paths the program once used, made to catch a save that follows them.
mkdir -p "${folder:0:126}" 2>/dev/null

alert_shown() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) > 10)); }
no_alert() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) == 0)); }
selector_shown() { (e2e_expect_pixel "$1" 346 326 255 0 0 "Cancel button"); }
editor_shown() { (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && no_alert "$1"; }
# The sample picture's sky: no black picture area as shown before any picture.
picture_shown() { (($(e2e_count_colours "$1" 0 0 320 200) > 50)); }

e2e_start_x
e2e_start_program "$E2E_WORK" "$picture"
e2e_wait_window 20
e2e_move 600 300
e2e_wait_shot opened editor_shown 20
picture_shown "$E2E_SHOT" || e2e_fail "the picture at the 300-byte path is not shown"

e2e_type "Hi"
e2e_click 100 100
e2e_click $SAVE_PICTURE
e2e_wait_screen selector_shown 10
e2e_type "beside"
e2e_key Return Return
e2e_wait_file "$folder/beside.pcx"
e2e_move 600 300
e2e_wait_shot saved editor_shown 10
found=$(find "$E2E_WORK" -name 'beside.pcx' | wc -l)
((found == 1)) || e2e_fail "beside.pcx was written $found times"

e2e_click 460 400
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"
