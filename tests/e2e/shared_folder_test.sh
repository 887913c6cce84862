# Saving in a folder other users share: in a sticky folder everyone may
# write to, as /tmp is, another user ("nobody", through setpriv) has left a
# link named like a picture that leads to where a file of the user's would
# be made. Save Picture under that name is refused with an alert, and
# nothing is made where the link leads. Saving over the loaded picture,
# which has an access list (ACL) and an extended attribute, keeps both.
# Planting as another user needs root (as in CI); elsewhere the test is
# skipped.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

ROW0_X=200 ROW0_Y=192
SAVE_PICTURE="560 360"
sample="$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx"

if ((EUID != 0)) || ! command -v setpriv >/dev/null; then
    e2e_log "SKIPPED: planting a link as another user needs root and setpriv"
    exit 0
fi
shared="$E2E_WORK/shared" home="$E2E_WORK/home"
chmod 755 "$E2E_WORK"
mkdir -p "$shared" "$home/autostart"
chmod 1777 "$shared"
cp "$sample" "$shared/lake.pcx"
setpriv --reuid=65534 --regid=65534 --clear-groups \
    ln -s "$home/autostart/planted.desktop" "$shared/planted.pcx" ||
    e2e_fail "nobody could not plant the link"
lists=1
setfacl -m u::rw-,g::r--,o::---,u:65534:rw- "$shared/lake.pcx" 2>/dev/null &&
    setfattr -n user.origin -v lake "$shared/lake.pcx" 2>/dev/null || lists=0
((lists)) || e2e_log "the work folder's file system takes no access lists or user attributes:" \
    "that part is skipped"
kept() { (cd "$shared" && getfacl -c lake.pcx && getfattr -d lake.pcx) 2>&1; }
before=$(kept)

alert_shown() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) > 10)); }
no_alert() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) == 0)); }
selector_shown() { (e2e_expect_pixel "$1" 346 326 255 0 0 "Cancel button"); }
editor_shown() { (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && no_alert "$1"; }
saved_shown() { (($(e2e_count_colour "$1" 30 200 120 10 0 0 0) > 40)); }

save_as() {
    e2e_click $SAVE_PICTURE
    e2e_wait_screen selector_shown 10
    e2e_key Escape
    e2e_type "$1"
    e2e_key Return Return
}

e2e_start_x
e2e_start_program "$shared"
e2e_wait_window 20
e2e_wait_screen selector_shown 20
e2e_click $ROW0_X $ROW0_Y 3   # lake.pcx; the dangling link is listed after it
e2e_move 600 300
e2e_wait_screen editor_shown 20
e2e_type "Shared"
e2e_click 100 100
e2e_move 600 300

save_as planted.pcx
e2e_wait_shot planted_refused alert_shown 10
e2e_key Return
e2e_wait_screen editor_shown 10
[[ -e "$home/autostart/planted.desktop" ]] && e2e_fail "the save went through the planted link"
[[ -L "$shared/planted.pcx" ]] || e2e_fail "the planted link was replaced"
[[ -z "$(ls -A "$home/autostart")" ]] || e2e_fail "files made: $(ls -A "$home/autostart")"

save_as lake.pcx
e2e_wait_shot saved saved_shown 10
e2e_wait_rewritten "$shared/lake.pcx" "$sample" "the save did not write the picture"
if ((lists)); then
    [[ "$(kept)" == "$before" ]] || e2e_fail "the saved picture lost its access list or" \
        "attributes: $(kept), was $before"
fi
