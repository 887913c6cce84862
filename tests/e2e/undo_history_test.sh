# Ten stamps at ten places, then Ctrl+Z ten times: the picture is as opened
# and counts as unchanged (Load Picture asks nothing), and saved it equals
# the original. Ctrl+Y ten times puts all ten back, and the picture counts
# as changed again (Load Picture asks first); saved, it holds the ten stamps
# exactly as the headless stamp puts them, and Quit then asks nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
e2e_tools pcx_check caption-stamp

CAPTION="Hi"   # two cells of font 1: 16x16, in the first colour (16) as the editor starts
STAMPS=10
place() { echo $((10 + 29 * $1)) $((10 + 17 * $1)); }   # stamp i's top left, apart from the others

work="$E2E_WORK/pictures"
mkdir -p "$work"
cp "$EXAMPLES/lake.pcx" "$work/"

picture_is() { [[ "$(e2e_picture_sum "$1")" == "$2" ]]; }
as_opened() { e2e_pointer_at_rest "$1" && picture_is "$1" "$opened"; }
all_ten() { e2e_pointer_at_rest "$1" && picture_is "$1" "$ten"; }
# A new stamp in the picture, the pointer off it.
stamped() { e2e_pointer_at_rest "$1" && ! picture_is "$1" "$last"; }
selector_alone() { e2e_selector_shown "$1" && ! e2e_alert_shown "$1"; }

e2e_start_x
e2e_start_program "$work" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot loaded e2e_pointer_at_rest 20
opened=$(e2e_picture_sum "$E2E_SHOT")

e2e_type "$CAPTION"
last=$opened
for ((i = 0; i < STAMPS; i++)); do
    read -r x y <<<"$(place $i)"
    e2e_move $((x + 1)) $((y + 1))
    e2e_click "$x" "$y"
    e2e_move 400 300
    # One stamp seen before the next press: two presses between two of the
    # program's polls would count as one.
    e2e_wait_shot "stamp$i" stamped 10
    last=$(e2e_picture_sum "$E2E_SHOT")
done
ten=$last

for ((i = 0; i < STAMPS; i++)); do e2e_key ctrl+z; done
e2e_wait_shot undone as_opened 10
# Unchanged: Load Picture opens its selector without a question.
e2e_key ctrl+o
e2e_wait_shot load_asks_nothing selector_alone 10
e2e_click $E2E_SELECTOR_CANCEL
e2e_wait_screen e2e_editor_shown 10
e2e_save_as undone.pcx
e2e_wait_file "$work/undone.pcx"
e2e_wait_screen e2e_editor_shown 10

for ((i = 0; i < STAMPS; i++)); do e2e_key ctrl+y; done
e2e_move 400 301
e2e_move 400 300
e2e_wait_shot redone all_ten 10
# Changed again: Load Picture asks first; Escape answers Cancel.
e2e_key ctrl+o
e2e_wait_shot load_asks e2e_alert_shown 10
e2e_key Escape
e2e_wait_screen e2e_editor_shown 10
e2e_save_as redone.pcx
e2e_wait_file "$work/redone.pcx"
e2e_wait_screen e2e_editor_shown 10
e2e_click $E2E_QUIT
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"

report=$("$E2E_TOOLS/pcx_check" diff "$EXAMPLES/lake.pcx" "$work/undone.pcx") ||
    e2e_fail "pcx_check could not read the pictures"
grep -qx "changed none" <<<"$report" ||
    e2e_fail "ten undos left the picture changed: $(head -1 <<<"$report")"

# The ten stamps by the headless stamp, in the editor's first colour.
colour=$(e2e_palette_hex "$EXAMPLES/lake.pcx" 16)
picture="$EXAMPLES/lake.pcx"
for ((i = 0; i < STAMPS; i++)); do
    e2e_headless_stamp "$picture" "$E2E_WORK/$i" pcx \
        "$(printf 'caption-recipe 1\ntext %s\nfont builtin:1\ncolours #%s\nat %s' "$CAPTION" "$colour" "$(place $i)")"
    picture="$E2E_WORK/$i/lake.pcx"
done
report=$("$E2E_TOOLS/pcx_check" diff "$picture" "$work/redone.pcx") ||
    e2e_fail "pcx_check could not read the pictures"
grep -qx "changed none" <<<"$report" ||
    e2e_fail "ten redos did not give the ten stamps back: $(head -1 <<<"$report")"
