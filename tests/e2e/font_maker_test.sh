# A font made by caption-font from a font of the machine, loaded through
# Load Font in the real program: its sample line shows under the built-in
# ones, pixel for pixel as caption-font --preview draws it, and choosing it
# makes it the caption font. Then the TrueType file itself, through Load
# Font and the size question: the program makes the same font, and makes
# it again at the next start.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
CAPTION_FONT="$(dirname "$E2E_CAPTION")/caption-font"
[[ -x "$CAPTION_FONT" ]] || e2e_fail "no caption-font beside the program"
SOURCE_FONT=/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
[[ -f "$SOURCE_FONT" ]] || e2e_fail "no $SOURCE_FONT: install fonts-dejavu-core"

# File selector and editor layout on the 640x480 screen.
BOX_X=160 BOX_Y=140
LOAD_FONT_X=580 LOAD_FONT_Y=380 QUIT_X=480 QUIT_Y=400
SAMPLE_X=320 LAST_BUILTIN_SAMPLE_BOTTOM=41   # the 6x6 sample's last row
LABEL_X=320 LABEL_BASELINE=468    # "Selected Font" on the caption line
SAMPLE="Fernhollow Expeditions"
MARGIN=4                 # around the preview's line

work="$E2E_WORK/session"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$work/"
# Listed after made-18.fnt, in row 1.
cp "$SOURCE_FONT" "$work/serif.ttf"
"$CAPTION_FONT" --size 18 --last 255 "$SOURCE_FONT" "$work/made-18.fnt" >/dev/null ||
    e2e_fail "caption-font could not make the font"
# Previews of the two lines the editor draws in the font.
preview() { "$CAPTION_FONT" --preview "$work/made-18.fnt" "$E2E_ARTIFACTS/${E2E_NAME}_$1.png" "$2" ||
    e2e_fail "caption-font could not draw the preview of $2"; }
preview sample_preview "$SAMPLE"
preview label_preview "Selected Font"

# The font's cell from its header: top_distance (offset 40) and
# strike_rows (offset 82), little-endian words.
header_word() { od -An -tu2 -j "$2" -N2 --endian=little "$1" | tr -d ' '; }
top=$(header_word "$work/made-18.fnt" 40)
rows=$(header_word "$work/made-18.fnt" 82)
# The sample's cells begin on the row under the built-in samples.
sample_baseline=$((LAST_BUILTIN_SAMPLE_BOTTOM + 1 + top))
e2e_log "font: $rows rows, baseline row $top"

selector_open() { [[ $(e2e_pixel "$1" $BOX_X $BOX_Y) == "0 0 0" ]]; }
selector_closed() { ! selector_open "$1"; }
selector_ready() { selector_open "$1" && (($(e2e_count_colour "$1" 168 188 144 8 0 0 0) > 20)); }
editor_shown() { (($(e2e_count_colour "$1" 464 395 32 14 0 0 0) > 10)); }

# as_previewed SHOT NAME X BASELINE: the cells of a line drawn at X and
# BASELINE on the screen hold the same ink as the preview NAME (any colour
# but the white background counts as ink).
ink() { /usr/bin/convert "$1" -crop "$2" +repage -fuzz 5% -fill black +opaque white -colorspace gray \
    -threshold 50% -depth 8 gray:- | md5sum; }
as_previewed() {
    local png="$E2E_ARTIFACTS/${E2E_NAME}_$2.png" w
    w=$(($(identify -format '%w' "$png") - 2 * MARGIN))
    [[ "$(ink "$1" "${w}x${rows}+$(($3 + E2E_WIN_X))+$(($4 - top + E2E_WIN_Y))")" == \
       "$(ink "$png" "${w}x${rows}+${MARGIN}+${MARGIN}")" ]] ||
        { echo "the line at ($3, $4) differs from $2" >&2; return 1; }
}
sample_shown() { as_previewed "$1" sample_preview $SAMPLE_X $sample_baseline; }
# The TrueType file's sample, under the first.
second_sample_shown() { as_previewed "$1" sample_preview $SAMPLE_X $((sample_baseline + rows)); }
both_samples_shown() { sample_shown "$1" && second_sample_shown "$1"; }
# The size question: its green box in the middle of the screen.
size_asked() { (($(e2e_count_colour "$1" 240 215 160 50 0 255 0) > 1000)); }
label_shown() { as_previewed "$1" label_preview $LABEL_X $LABEL_BASELINE; }

e2e_start_x
e2e_start_program "$work"
e2e_wait_window 20
e2e_wait_shot picture_selector selector_ready 20
e2e_double_press_row0
e2e_wait_screen editor_shown 20
e2e_move 400 300

# Load Font lists the made font, the only .fnt file there, in row 0.
e2e_click $LOAD_FONT_X $LOAD_FONT_Y
e2e_wait_shot font_selector selector_ready 10
e2e_double_press_row0
e2e_wait_screen selector_closed 10
e2e_move 400 300
e2e_wait_shot sample sample_shown 10

# A press on its sample makes it the caption font: the caption line's label
# is drawn in it.
e2e_click 400 $((sample_baseline - 2))
e2e_move 400 300
e2e_wait_shot chosen label_shown 10

# The TrueType file, at 18 pixels: the field offers the last size (16), and
# the size typed takes its place (not 161, nor 168).
e2e_click $LOAD_FONT_X $LOAD_FONT_Y
e2e_wait_shot ttf_selector selector_ready 10
e2e_double_press_row 1
e2e_wait_shot size_question size_asked 10
e2e_type 18
e2e_key Return
e2e_move 400 300
e2e_wait_shot ttf_sample second_sample_shown 20

e2e_click $QUIT_X $QUIT_Y
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"
settings="$XDG_CONFIG_HOME/caption/settings"
grep -qxF "font=$(realpath "$work")/serif.ttf"$'\t'18 "$settings" ||
    e2e_fail "the settings do not remember serif.ttf at 18 pixels: $(cat "$settings")"

# The next start makes it again.
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot restarted both_samples_shown 20
e2e_click $QUIT_X $QUIT_Y
e2e_wait_exit 20

# A remembered font that has gone is said at the next start, once, and
# forgotten: the start after that says nothing.
rm "$work/serif.ttf"
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_wait_shot forgotten_font e2e_alert_shown 20
e2e_key Return
e2e_move 400 300
e2e_wait_shot forgotten_font_answered e2e_editor_shown 20
grep -qF "serif.ttf" "$settings" && e2e_fail "the settings still remember the gone serif.ttf"
e2e_click $QUIT_X $QUIT_Y
e2e_wait_exit 20
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot no_second_telling e2e_editor_shown 20
e2e_click $QUIT_X $QUIT_Y
e2e_wait_exit 20
