# The window on a 1920x1080 desktop: the program opens a 1280x960 window
# titled "caption" whose picture is the 640x480 screen of --scale 1 with
# every pixel doubled; the wheel scrolls the selector's list; a press lands
# on the row drawn under it; the title then names the picture; the pointer
# can leave the window. The window's class is the one caption.desktop names
# and its icon is the one drawn from caption.svg. The window's close button ends the program from
# the first selector and from an editor with nothing to lose.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

SOURCE=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
EXAMPLES=$SOURCE/examples
# Selector layout on the 640x480 screen (see file_selector_test.sh).
ROW0_X=168 ROW0_Y=188     # list row 0, 144x8; row r lies 8r below
CANCEL_X=377 CANCEL_Y=330 # middle of "Cancel"
QUIT_X=480 QUIT_Y=400     # middle of the editor's "Quit"

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures/holidays"
cp "$EXAMPLES/lake.pcx" "$pictures/beach.pcx"
cp "$EXAMPLES/lake.pcx" "$pictures/harbour.pcx"
# Rows 0 to 2: holidays, beach.pcx, harbour.pcx; then enough to scroll.
for i in $(seq 10 49); do touch "$pictures/zz$i.pcx"; done

# window_size: "WIDTHxHEIGHT" of the program's window.
window_size() {
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
    echo "${WIDTH}x${HEIGHT}"
}
# wait_title TITLE: waits for a window of that name.
wait_title() {
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        [[ -n "$(xdotool search --name "^$1\$" 2>/dev/null)" ]] && return 0
        sleep 0.1
    done
    e2e_fail "no window titled '$1' (titles: $(for w in $(xdotool search --name '' 2>/dev/null); do
        xdotool getwindowname "$w"; done | sort -u | tr '\n' ';'))"
}

# At scale S: the first view of the selector, with row 0 red (a directory)
# and "Cancel" filled red.
S=1
at() { echo $(($1 * S)); }
selector_shown() {
    e2e_expect_pixel "$1" "$(at 346)" "$(at 326)" 255 0 0 "Cancel button" &&
        (($(e2e_count_colour "$1" "$(at $ROW0_X)" "$(at $ROW0_Y)" "$(at 144)" "$(at 8)" 255 0 0) > 20))
}
selector_view() { (selector_shown "$1"); }
row0_red() { (($(e2e_count_colour "$1" "$(at $ROW0_X)" "$(at $ROW0_Y)" "$(at 144)" "$(at 8)" 255 0 0) > 20)); }
row0_black() {
    (($(e2e_count_colour "$1" "$(at $ROW0_X)" "$(at $ROW0_Y)" "$(at 144)" "$(at 8)" 0 0 0) > 20)) &&
        ! row0_red "$1"
}
editor_shown() { (($(e2e_count_colour "$1" "$(at 464)" "$(at 395)" "$(at 32)" "$(at 14)" 0 0 0) > 10)); }
# A press at the middle of a screen pixel: window pixel S*x + S/2.
press() { e2e_click $(($1 * S + S / 2)) $(($2 * S + S / 2)); }

e2e_start_x 1920x1080
# The pointer away from where either window lies, so neither draws it.
xdotool mousemove 1900 1060

# The reference: the same first view at scale 1.
e2e_start_program "$pictures" --scale 1
e2e_wait_window 20
[[ "$(window_size)" == 640x480 ]] || e2e_fail "--scale 1 window is $(window_size)"
# The class is the one the desktop entry tells the desktop to look for.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$SOURCE/data/caption.desktop")
class=$(xprop -id "$E2E_WINDOW" WM_CLASS)
[[ -n "$entry_class" && "$class" == "WM_CLASS(STRING) = \"caption\", \"$entry_class\"" ]] ||
    e2e_fail "the window's class is $class; caption.desktop looks for '$entry_class'"
[[ -x "${E2E_WINDOW_ICON:-}" ]] || e2e_fail "E2E_WINDOW_ICON names no program"
"$E2E_WINDOW_ICON" "$E2E_WINDOW" "$E2E_ARTIFACTS/${E2E_NAME}_icon.ppm" >/dev/null ||
    e2e_fail "the window gives no icon"
{
    echo '/* XPM */'
    echo 'static char *icon[] = {'
    grep '^"' "$SOURCE/src/device/window_icon.h"
    echo '};'
} >"$E2E_WORK/icon.xpm"
/usr/bin/convert "$E2E_WORK/icon.xpm" -background white -flatten "ppm:$E2E_WORK/icon.ppm"
# The server keeps 8 of the 16 bits a channel the XPM gives.
differing=$(compare -metric AE -fuzz 1% "$E2E_ARTIFACTS/${E2E_NAME}_icon.ppm" "$E2E_WORK/icon.ppm" \
    null: 2>&1)
[[ "$differing" == 0 ]] || e2e_fail "$differing pixels of the window's icon differ from caption's"
e2e_wait_shot scale1 selector_view 20
/usr/bin/convert "$E2E_SHOT" -crop "640x480+${E2E_WIN_X}+${E2E_WIN_Y}" +repage \
    "$E2E_WORK/scale1.png"
press $CANCEL_X $CANCEL_Y
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Cancel at scale 1"
xdotool mousemove 1900 1060

# The default on this desktop: scale 2.
S=2
e2e_start_program "$pictures"
e2e_wait_window 20
[[ "$(window_size)" == 1280x960 ]] || e2e_fail "the window is $(window_size), not 1280x960"
wait_title caption
e2e_wait_shot scale2 selector_view 20
/usr/bin/convert "$E2E_SHOT" -crop "1280x960+${E2E_WIN_X}+${E2E_WIN_Y}" +repage \
    "$E2E_WORK/scale2.png"
/usr/bin/convert "$E2E_WORK/scale1.png" -sample 200% "$E2E_ARTIFACTS/${E2E_NAME}_scale1_doubled.png"
differing=$(compare -metric AE "$E2E_WORK/scale2.png" "$E2E_ARTIFACTS/${E2E_NAME}_scale1_doubled.png" \
    "$E2E_ARTIFACTS/${E2E_NAME}_difference.png" 2>&1 >/dev/null)
[[ "$differing" == 0 ]] ||
    e2e_fail "$differing pixels of the scale-2 window differ from the scale-1 screen doubled"

# The wheel: a notch towards the user moves the list down, one away back up.
e2e_move 700 500
xdotool click 5
e2e_wait_screen row0_black 10
xdotool click 4
e2e_wait_screen row0_red 10

# Two presses on row 2 take harbour.pcx, which the title then names.
press $((ROW0_X + 30)) $((ROW0_Y + 8 * 2 + 4))
press $((ROW0_X + 30)) $((ROW0_Y + 8 * 2 + 4))
wait_title "caption - harbour.pcx"
e2e_wait_screen editor_shown 10

# Out of the window and further: the pointer goes where it is moved.
for spot in "1700 1000" "1910 20" "300 1070"; do
    read -r x y <<<"$spot"
    xdotool mousemove "$x" "$y"
    sleep 0.3
    eval "$(xdotool getmouselocation --shell)"
    [[ "$X $Y" == "$x $y" ]] || e2e_fail "the pointer moved to ($x, $y) is at ($X, $Y)"
done

press $QUIT_X $QUIT_Y
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"

[[ -x "${E2E_CLOSE_WINDOW:-}" ]] || e2e_fail "E2E_CLOSE_WINDOW names no program"
S=1
e2e_start_program "$pictures" --scale 1
e2e_wait_window 20
e2e_wait_screen selector_view 20
"$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "the close request could not be sent"
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after closing the selector"

e2e_start_program "$pictures" --scale 1 beach.pcx
e2e_wait_window 20
e2e_wait_screen editor_shown 20
"$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || e2e_fail "the close request could not be sent"
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after closing the editor"
