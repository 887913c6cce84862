# The unsaved-changes question, answered from the keyboard and by its Save
# button, with the picture's folder read-only: Escape answers Cancel, and
# the program keeps running with the stamp; Save runs Save Picture, and a
# save that fails keeps the program running (for Load Picture as for Quit),
# its alert answered by Escape, its only button. Once the folder takes
# files, Save in Quit's question saves the picture and quits.
# A photo brought in: saving it over an existing file asks with what the
# photo was and what the save holds; once saved, the question is the plain one.
# Root writes into any folder: there the program runs as "nobody".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")
e2e_tools pcx_check

pictures="$E2E_WORK/pictures"
mkdir -p "$pictures" "$XDG_CONFIG_HOME"
cp "$EXAMPLES/lake.pcx" "$pictures/"
if ((EUID == 0)); then
    command -v setpriv >/dev/null || e2e_fail "running as root, the test needs setpriv"
    chmod 755 "$E2E_WORK"
    chown 65534:65534 "$XDG_CONFIG_HOME"
    E2E_LAUNCHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 555 "$pictures"

# The question's buttons: Save, then Quit or Load, then Cancel.
QUESTION_SAVE="240 263"
question_shown() { e2e_alert_shown "$1" && ! e2e_selector_shown "$1"; }
# The editor with the stamp in its picture.
stamp_kept() { e2e_editor_shown "$1" && [[ "$(e2e_picture_sum "$1")" == "$stamped" ]]; }
stamp_shown() { e2e_pointer_at_rest "$1" && [[ "$(e2e_picture_sum "$1")" != "$opened" ]]; }

# save_from_question NAME: Save in the question, the name typed in the
# save selector and taken.
save_from_question() {
    e2e_wait_shot question question_shown 10
    e2e_click $QUESTION_SAVE
    e2e_wait_screen e2e_selector_shown 10
    e2e_key Escape
    e2e_type "$1"
    e2e_key Return Return
}
# failed_save_keeps_running NAME: the save's alert, Escape, the editor back.
failed_save_keeps_running() {
    e2e_wait_shot "$1" question_shown 10
    e2e_key Escape
    e2e_wait_screen stamp_kept 10
    [[ ! -e "$pictures/kept.pcx" ]] || e2e_fail "a picture was written into the read-only folder"
}

e2e_start_x
e2e_start_program "$pictures" lake.pcx
e2e_wait_window 20
e2e_move 400 300
e2e_wait_shot loaded e2e_pointer_at_rest 20
opened=$(e2e_picture_sum "$E2E_SHOT")
e2e_type "Hi"
e2e_click 100 80
e2e_move 400 300
e2e_wait_shot stamped stamp_shown 10
stamped=$(e2e_picture_sum "$E2E_SHOT")

# Escape is Cancel.
e2e_click $E2E_QUIT
e2e_wait_shot quit_question question_shown 10
e2e_key Escape
e2e_wait_shot cancelled stamp_kept 10

# Save where nothing can be written: neither Load Picture nor Quit goes on.
e2e_key ctrl+o
save_from_question kept.pcx
failed_save_keeps_running load_save_failed
e2e_key ctrl+q
save_from_question kept.pcx
failed_save_keeps_running quit_save_failed

chmod 777 "$pictures"
e2e_key ctrl+q
save_from_question kept.pcx
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Save and Quit"
report=$("$E2E_TOOLS/pcx_check" diff "$EXAMPLES/lake.pcx" "$pictures/kept.pcx") ||
    e2e_fail "the saved picture cannot be read"
grep -q "^changed none" <<<"$report" && e2e_fail "the saved picture has no stamp"

# A true-colour photo larger than the editor's picture, brought in by Fit.
photos="$E2E_WORK/photos"
mkdir -p "$photos"
chmod 777 "$photos"
/usr/bin/convert -size 640x480 gradient:orange-navy "$photos/photo.jpg" ||
    e2e_fail "the photo could not be made"
cp "$EXAMPLES/lake.pcx" "$photos/other.pcx"
cp "$EXAMPLES/lake.pcx" "$photos/more.pcx"
chmod 666 "$photos"/*.pcx
# The replace question, centred: its frame's top edge a black row, at y 188
# for five lines of text (12 apart, from y 212), at 206 for two.
alert_top_at() { (($(e2e_count_colour "$1" 260 "$2" 120 1 0 0 0) == 120)); }
alert_line_inked() { (($(e2e_count_colour "$1" 200 $((212 + 12 * $2)) 240 8 0 0 0) > 20)); }
replace_names_photo() {
    local line
    question_shown "$1" && alert_top_at "$1" 188 || return 1
    for line in 0 1 2 3 4; do alert_line_inked "$1" $line || return 1; done
}
replace_is_plain() { question_shown "$1" && alert_top_at "$1" 206; }
e2e_start_program "$photos" photo.jpg
e2e_wait_window 20
e2e_wait_shot bring_in question_shown 20
e2e_key Return
e2e_move 400 300
e2e_wait_screen e2e_editor_shown 20
e2e_save_as other.pcx
e2e_wait_shot replace_photo replace_names_photo 10
e2e_key Escape
e2e_wait_screen e2e_editor_shown 10
cmp -s "$EXAMPLES/lake.pcx" "$photos/other.pcx" || e2e_fail "other.pcx was replaced after Cancel"
e2e_save_as fresh.pcx
e2e_wait_file "$photos/fresh.pcx"
e2e_move 400 300
e2e_wait_screen e2e_editor_shown 10
e2e_save_as more.pcx
e2e_wait_shot replace_plain replace_is_plain 10
e2e_key Escape
e2e_wait_screen e2e_editor_shown 10
exit 0
