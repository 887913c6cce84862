# Pictures of other kinds from the command line: a 320x200 indexed PNG opens
# as it is, an 800x600 JPEG after the alert that offers to bring it in
# (Return takes its first choice, Fit). Each is saved as PNG and as PCX; both
# files read back in Pillow with the colours the screen showed, and the PNG
# of the indexed picture with exactly the colours of its source. A PCX cut
# short, whose missing pixels the editor shows in a system colour, is saved
# as PNG with that colour too.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

SAVE_X=560 SAVE_Y=360 QUIT_X=480 QUIT_Y=400 BOX_X=160 BOX_Y=140
PYTHON=/usr/bin/python3

work="$E2E_WORK/pictures"
mkdir -p "$work"
"$PYTHON" - "$work" <<'EOF' || e2e_fail "Pillow could not write the pictures"
import sys
from PIL import Image
out = sys.argv[1]
indexed = Image.new("P", (320, 200))
indexed.putpalette([(i * 53) % 256 for i in range(768)])
indexed.putdata([(x // 8 + y // 5) % 100 for y in range(200) for x in range(320)])
indexed.save(out + "/indexed.png")
photo = Image.new("RGB", (800, 600))
photo.putdata([(x * 255 // 799, y * 255 // 599, (x ^ y) % 256) for y in range(600) for x in range(800)])
photo.save(out + "/photo.jpg", quality=90)
EOF
head -c 9000 "$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx" >"$work/cut.pcx"

selector_open() { [[ $(e2e_pixel "$1" $BOX_X $BOX_Y) == "0 0 0" ]]; }
selector_closed() { ! selector_open "$1"; }
editor_shown() { (($(e2e_count_colour "$1" 464 395 32 14 0 0 0) > 10)); }

# save_as NAME: Save Picture under NAME in the picture's folder.
save_as() {
    e2e_click $SAVE_X $SAVE_Y
    e2e_wait_shot "save_$1" selector_open 10
    e2e_key Escape
    e2e_type "$1"
    e2e_key Return Return
    e2e_wait_screen selector_closed 10
    e2e_wait_file "$work/$1"
}

# same_colours SHOT FILE [EXACT_FILE]: FILE, read by Pillow, shows the
# picture area of SHOT (to the screen's 6 bits a component) at 8 bits a
# pixel; with EXACT_FILE, also exactly its colours.
same_colours() {
    /usr/bin/convert "$1" -crop "320x200+${E2E_WIN_X}+${E2E_WIN_Y}" +repage -depth 8 "rgb:$work/screen.rgb"
    "$PYTHON" - "$work/screen.rgb" "$2" "${3:-}" <<'EOF'
import sys
from PIL import Image
screen = open(sys.argv[1], "rb").read()
saved = Image.open(sys.argv[2])
if saved.size != (320, 200) or saved.mode != "P":
    sys.exit("%s is %s %s" % (sys.argv[2], saved.size, saved.mode))
colours = saved.convert("RGB").tobytes()
worst = max(abs(a - b) for a, b in zip(colours, screen))
if worst > 4:
    sys.exit("%s differs from the screen by up to %d" % (sys.argv[2], worst))
if sys.argv[3] and Image.open(sys.argv[3]).convert("RGB").tobytes() != colours:
    sys.exit("%s does not have the colours of %s" % (sys.argv[2], sys.argv[3]))
EOF
}

e2e_start_x
for picture in indexed.png photo.jpg cut.pcx; do
    name=${picture%.*}
    e2e_start_program "$work" "$picture"
    e2e_wait_window 20
    # The JPEG must be brought in: the alert's first choice, Fit.
    [[ $picture == photo.jpg ]] && e2e_key Return
    e2e_wait_shot "${name}_opened" editor_shown 20
    shown=$E2E_SHOT
    save_as "$name-saved.png"
    # The PCX writer keeps its entries past the picture's black.
    [[ $picture == cut.pcx ]] || save_as "$name-saved.pcx"
    e2e_click $QUIT_X $QUIT_Y
    e2e_wait_exit 20
    ((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"
    exact=""
    [[ $picture == indexed.png ]] && exact="$work/indexed.png"
    same_colours "$shown" "$work/$name-saved.png" "$exact" || e2e_fail "$name-saved.png"
    [[ $picture == cut.pcx ]] ||
        same_colours "$shown" "$work/$name-saved.pcx" "$exact" || e2e_fail "$name-saved.pcx"
done
e2e_log "the pictures opened, saved as PNG and PCX and read back"
