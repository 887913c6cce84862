# The program on a 1920x1080 desktop asked for more than fits: --scale 3
# opens at scale 2 (a 1280x960 window, the buttons on the screen) with one
# line on standard error saying so; --fullscreen covers the screen at scale
# 2, centred on black, and keeps the pointer on the picture's screen.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures"
cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx" "$pictures/"

window_size() {
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
    echo "${WIDTH}x${HEIGHT}"
}
# The screen's "Quit" label in black, at scale 2 from the origin (X0, Y0).
X0=0 Y0=0
quit_shown() { (($(e2e_count_colour "$1" $((X0 + 928)) $((Y0 + 790)) 64 28 0 0 0) > 40)); }

e2e_start_x 1920x1080

e2e_start_program "$pictures" --scale 3 lake.pcx
e2e_wait_window 20
e2e_wait_shot scale_lowered quit_shown 20
[[ "$(window_size)" == 1280x960 ]] || e2e_fail "--scale 3 opened a $(window_size) window"
lines=$(grep -c 'scale' "$E2E_ARTIFACTS/${E2E_NAME}_stderr.log")
((lines == 1)) || e2e_fail "$lines lines about the scale on standard error"
grep -q -- '--scale 3 does not fit the desktop; scale 2 does' "$E2E_ARTIFACTS/${E2E_NAME}_stderr.log" ||
    e2e_fail "standard error: $(cat "$E2E_ARTIFACTS/${E2E_NAME}_stderr.log")"
e2e_click 960 800   # Quit, at scale 2: nothing to lose
e2e_wait_exit 10

# Full screen: 1920x1080, the 1280x960 screen from (320, 60), black around.
e2e_start_program "$pictures" --fullscreen lake.pcx
e2e_wait_window 20
[[ "$(window_size)" == 1920x1080 ]] || e2e_fail "--fullscreen opened a $(window_size) window"
X0=320 Y0=60
e2e_wait_shot full_screen quit_shown 20
(($(e2e_count_colour "$E2E_SHOT" 0 0 320 1080 0 0 0) == 320 * 1080)) ||
    e2e_fail "the left margin is not black"
(($(e2e_count_colour "$E2E_SHOT" 320 1020 1280 60 0 0 0) == 1280 * 60)) ||
    e2e_fail "the bottom margin is not black"
# The editor's white right half, doubled.
(($(e2e_count_colour "$E2E_SHOT" 1600 400 300 100 255 255 255) == 0)) ||
    e2e_fail "white beyond the screen's right edge"
(($(e2e_count_colour "$E2E_SHOT" 1400 200 100 100 255 255 255) > 9000)) ||
    e2e_fail "the editor's white panel is not at scale 2 from (320, 60)"
# The pointer pushed into the corner stays on the screen: drawn at its corner.
xdotool mousemove 5 5
xdotool mousemove 0 0
pointer_in_corner() { (($(e2e_count_colour "$1" 320 60 12 16 0 0 0) > 6)); }
e2e_wait_shot corner pointer_in_corner 10
# (The pointer's outline may stand a pixel or two out of the screen.)
(($(e2e_count_colour "$E2E_SHOT" 0 0 316 56 0 0 0) == 316 * 56)) ||
    e2e_fail "the pointer left the screen for the margin"
e2e_click $((X0 + 960)) $((Y0 + 800))   # Quit
e2e_wait_exit 10
