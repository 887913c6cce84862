# An outlined caption, as the user makes it: on the sample picture, letters
# in one light colour, the edge's colour picked with Shift and a left press
# on its swatch (its "O" shows at once), then the edge button turned to
# Outline. Over the picture
# the preview shows every letter pixel ringed in that colour; the stamp
# leaves the picture as the preview showed it; saved as PCX and as PNG, the
# file holds exactly what the headless stamp makes of the same caption at
# the same place.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
e2e_tools pcx_check caption-stamp

CAPTION="Hello"            # five cells of font 1: 40x16
AT_X=100 AT_Y=116          # over dark water, far from both colours
LETTERS=80 EDGE=56         # a pale yellow and a pink of the sample's palette
# A swatch's middle on the screen, by colour.
swatch_x() { echo $((20 * ($1 % 16) + 10)); }
swatch_y() { echo $((212 + 12 * ($1 / 16) + 6)); }

work="$E2E_WORK/pictures"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$work/"

# The colours as the screen shows them, read from their swatches.
letters_rgb="" edge_rgb=""
# ringed FILE: in the caption's box and a pixel around it, there are letter
# and edge pixels, every neighbour of a letter pixel is a letter or edge
# pixel, and every edge pixel touches a letter: the outline, and nothing
# else of those colours there.
ringed() {
    /usr/bin/convert "$1" -crop "42x18+$((AT_X - 1 + E2E_WIN_X))+$((AT_Y - 1 + E2E_WIN_Y))" \
        +repage -depth 8 txt:- |
        awk -F'[:,() ]+' -v letters="$letters_rgb" -v edge="$edge_rgb" '
            function near(r, g, b, colour,   c) {
                split(colour, c, " ")
                return (r - c[1])^2 <= 1600 && (g - c[2])^2 <= 1600 && (b - c[3])^2 <= 1600
            }
            NR > 1 {
                kind[$1, $2] = near($3, $4, $5, letters) ? "L" : near($3, $4, $5, edge) ? "E" : "."
            }
            function touches(x, y, want,   dx, dy) {
                for (dx = -1; dx <= 1; dx++)
                    for (dy = -1; dy <= 1; dy++)
                        if ((x + dx, y + dy) in kind && kind[x + dx, y + dy] ~ want) return 1
                return 0
            }
            END {
                for (p in kind) {
                    split(p, xy, SUBSEP)
                    if (kind[p] == "L") {
                        n_letter++
                        if (touches(xy[1], xy[2], "[.]")) bare++
                    } else if (kind[p] == "E") {
                        n_edge++
                        if (!touches(xy[1], xy[2], "L")) stray++
                    }
                }
                printf "letters %d edge %d unringed %d stray %d\n", n_letter, n_edge, bare, stray > "/dev/stderr"
                exit !(n_letter > 40 && n_edge > 40 && bare == 0 && stray == 0)
            }'
}
# The caption line shows the outline: edge pixels among its first cells.
outlined_line() { (($(e2e_count_colour "$1" 0 440 48 40 $edge_rgb) > 20)); }
# The "O" stands in the edge colour's swatch, right of its middle.
edge_marked() {
    e2e_pointer_at_rest "$1" &&
        (($(e2e_count_colour "$1" $(($(swatch_x $EDGE) + 2)) $(($(swatch_y $EDGE) - 6)) 8 12 255 255 255) > 10))
}
preview_ringed() { e2e_status_shown "$1" && ringed "$1"; }
stamp_left() { e2e_pointer_at_rest "$1" && ringed "$1"; }

shift_press() {
    e2e_move "$1" "$2"
    xdotool keydown shift
    sleep 0.05
    xdotool mousedown 1
    sleep 0.08
    xdotool mouseup 1
    sleep 0.05
    xdotool keyup shift
}

e2e_start_x
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot loaded e2e_pointer_at_rest 20
e2e_editor_shown "$E2E_SHOT" || e2e_fail "the editor is not shown"
letters_rgb=$(e2e_pixel "$E2E_SHOT" "$(swatch_x $LETTERS)" "$(swatch_y $LETTERS)")
edge_rgb=$(e2e_pixel "$E2E_SHOT" "$(swatch_x $EDGE)" "$(swatch_y $EDGE)")

# The caption in one colour (a left and a right press on its swatch), then
# the edge's colour, marked before there is an edge, then Outline.
e2e_type "$CAPTION"
e2e_click "$(swatch_x $LETTERS)" "$(swatch_y $LETTERS)"
e2e_click "$(swatch_x $LETTERS)" "$(swatch_y $LETTERS)" 3
shift_press "$(swatch_x $EDGE)" "$(swatch_y $EDGE)"
e2e_move 400 300
e2e_wait_shot edge_picked edge_marked 10
e2e_click $E2E_EDGE
e2e_move 400 300
e2e_wait_shot outline_on outlined_line 10
edge_marked "$E2E_SHOT" || e2e_fail "the edge colour's mark went when the edge was switched on"

# The preview over the picture, then the stamp where it stood.
e2e_move $((AT_X + 10)) $((AT_Y + 10))
e2e_move $AT_X $AT_Y
e2e_wait_shot preview preview_ringed 10
preview_sum=$(e2e_picture_sum "$E2E_SHOT")
e2e_click $AT_X $AT_Y
e2e_move 400 300
e2e_wait_shot stamped stamp_left 10
[[ "$(e2e_picture_sum "$E2E_SHOT")" == "$preview_sum" ]] ||
    e2e_fail "the stamp left the picture other than the preview showed it"

e2e_save_as outlined.pcx
e2e_wait_file "$work/outlined.pcx"
e2e_wait_screen e2e_editor_shown 10
e2e_save_as outlined.png
e2e_wait_file "$work/outlined.png"
e2e_wait_screen e2e_editor_shown 10
e2e_click $E2E_QUIT
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"

# The same caption by the headless stamp, its colours the palette's own.
recipe="caption-recipe 1
text $CAPTION
font builtin:1
colours #$(e2e_palette_hex "$EXAMPLES/lake.pcx" $LETTERS)
edge outline #$(e2e_palette_hex "$EXAMPLES/lake.pcx" $EDGE)
at $AT_X $AT_Y"
for format in pcx png; do
    e2e_headless_stamp "$EXAMPLES/lake.pcx" "$E2E_WORK/expected" $format "$recipe"
done
report=$("$E2E_TOOLS/pcx_check" diff "$E2E_WORK/expected/lake.pcx" "$work/outlined.pcx") ||
    e2e_fail "pcx_check could not read the pictures"
grep -qx "changed none" <<<"$report" ||
    e2e_fail "the saved PCX differs from the renderer's: $(head -1 <<<"$report")"
grep -qx "palette same" <<<"$report" || e2e_fail "the saved PCX's palette changed"
[[ "$(e2e_file_pixels "$work/outlined.png")" == "$(e2e_file_pixels "$E2E_WORK/expected/lake.png")" ]] ||
    e2e_fail "the saved PNG differs from the renderer's"
[[ "$(e2e_file_pixels "$work/outlined.png")" != "$(e2e_file_pixels "$EXAMPLES/lake.pcx")" ]] ||
    e2e_fail "the saved picture has no caption"
