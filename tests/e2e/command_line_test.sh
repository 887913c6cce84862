# The command line: --help, --version and a wrong option answer without a
# display; a picture named on the command line opens at once and names the
# window; one that cannot be opened brings the alert, then the selector.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

EXAMPLES=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../examples")

# run_without_display ARG...: the program's status, its output in out and err.
run_without_display() {
    env -u DISPLAY timeout 10 "$E2E_CAPTION" "$@" >"$E2E_WORK/out" 2>"$E2E_WORK/err"
}
run_without_display --help
(($? == 0)) || e2e_fail "--help ended with status $?"
grep -q '^usage: caption' "$E2E_WORK/out" || e2e_fail "--help printed: $(cat "$E2E_WORK/out")"
[[ ! -s "$E2E_WORK/err" ]] || e2e_fail "--help wrote to standard error: $(cat "$E2E_WORK/err")"
run_without_display --version
(($? == 0)) || e2e_fail "--version ended with status $?"
grep -Eq '^caption [0-9]+\.[0-9]+\.[0-9]+$' "$E2E_WORK/out" ||
    e2e_fail "--version printed: $(cat "$E2E_WORK/out")"
run_without_display --bogus lake.pcx
status=$?
((status == 2)) || e2e_fail "an unknown option ended with status $status"
grep -q "unknown option '--bogus'" "$E2E_WORK/err" && grep -q '^usage: caption' "$E2E_WORK/err" ||
    e2e_fail "an unknown option printed: $(cat "$E2E_WORK/err")"
[[ ! -s "$E2E_WORK/out" ]] || e2e_fail "the usage error wrote to standard output"

# titled TITLE: whether a window has that name.
titled() { [[ -n "$(xdotool search --name "^$1\$" 2>/dev/null)" ]]; }
wait_title() {
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        titled "$1" && return 0
        sleep 0.1
    done
    e2e_fail "no window titled '$1'"
}
# The editor screen: the "Quit" label in black below the buttons.
editor_shown() { (($(e2e_count_colour "$1" 464 395 32 14 0 0 0) > 10)); }
# The alert's red "What?" over its text, and no selector.
alert_shown() {
    (($(e2e_count_colour "$1" 280 204 70 14 255 0 0) > 10)) && selector_not_shown "$1"
}
# The selector: "Cancel" filled red, "Select" green.
selector_shown() {
    [[ "$(e2e_pixel "$1" 346 326)" == "255 0 0" && "$(e2e_pixel "$1" 238 326)" == "0 255 0" ]]
}
selector_not_shown() { ! selector_shown "$1"; }

work="$E2E_WORK/work"
mkdir -p "$work/pics"
cp "$EXAMPLES/lake.pcx" "$work/pics/"

e2e_start_x
e2e_start_program "$work" pics/lake.pcx
e2e_wait_window 20
e2e_wait_screen editor_shown 20
wait_title "caption - lake.pcx"
e2e_screenshot opened
e2e_click 480 400   # Quit
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Quit"

e2e_start_program "$work" nowhere/missing.pcx
e2e_wait_window 20
e2e_wait_shot alert alert_shown 20
titled caption || e2e_fail "the window is not titled 'caption' while no picture is open"
e2e_key Return
e2e_wait_shot selector selector_shown 20
e2e_click 377 330   # Cancel
e2e_wait_exit 20
((E2E_EXIT_STATUS == 0)) || e2e_fail "exit status $E2E_EXIT_STATUS after Cancel"
