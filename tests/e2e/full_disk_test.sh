# Saving onto a full disk: on a small tmpfs holding the picture and a filler
# that leaves too little room for another copy, Save Picture over the loaded
# picture fails. The alert comes up, the picture file is byte for byte what
# it was, no temporary file is left, and once room is made the same save
# goes through. Mounting needs root (as in CI); elsewhere the test is skipped.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

ROW0_X=200 ROW0_Y=192
SAVE_PICTURE="560 360"
sample="$(dirname "${BASH_SOURCE[0]}")/../../examples/lake.pcx"

disk="$E2E_WORK/disk"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=256k,mode=0755 tmpfs "$disk" 2>"$E2E_WORK/mount.log"; then
    e2e_log "SKIPPED: cannot mount a tmpfs here ($(cat "$E2E_WORK/mount.log")); needs root"
    exit 0
fi
trap 'status=$?; umount -l "$disk" 2>/dev/null; (exit $status); e2e_cleanup' EXIT

cp "$sample" "$disk/lake.pcx"
# Fill the disk, then free 8 KB: room for the temporary file's first
# blocks, not for a whole picture.
dd if=/dev/zero of="$disk/zz-filler" bs=4k 2>/dev/null
truncate -s -8k "$disk/zz-filler"
e2e_log "free on the disk: $(df -k --output=avail "$disk" | tail -1) KB"

alert_shown() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) > 10)); }
no_alert() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) == 0)); }
selector_shown() { (e2e_expect_pixel "$1" 346 326 255 0 0 "Cancel button"); }
editor_shown() { (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && no_alert "$1"; }
saved_shown() { (($(e2e_count_colour "$1" 30 200 120 10 0 0 0) > 40)); }
files() { (cd "$disk" && ls -A | tr '\n' ' '); }

save_over_lake() {
    e2e_click $SAVE_PICTURE
    e2e_wait_screen selector_shown 10
    e2e_key Escape
    e2e_type "lake.pcx"
    e2e_key Return Return
}

e2e_start_x
e2e_start_program "$disk"
e2e_wait_window 20
e2e_wait_screen selector_shown 20
e2e_click $ROW0_X $ROW0_Y 3   # lake.pcx, the only picture
e2e_move 600 300
e2e_wait_screen editor_shown 20

# A stamp, so that the picture to save differs from the file.
e2e_type "Full"
e2e_click 100 100
e2e_move 600 300

save_over_lake
e2e_wait_shot no_room alert_shown 10
e2e_key Return
e2e_wait_screen editor_shown 10
cmp -s "$sample" "$disk/lake.pcx" || e2e_fail "the picture file changed after a failed save"
[[ "$(files)" == "lake.pcx zz-filler " ]] || e2e_fail "files left on the disk: $(files)"

# With room again the same save goes through.
rm "$disk/zz-filler"
save_over_lake
e2e_wait_shot saved saved_shown 10
e2e_wait_rewritten "$disk/lake.pcx" "$sample" "the save with room did not write the picture"
[[ "$(files)" == "lake.pcx " ]] || e2e_fail "files left on the disk: $(files)"
