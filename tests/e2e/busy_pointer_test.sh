# A picture that takes a second or more to decode shows the busy pointer
# (the insect) where the pointer rests while it decodes, and again while it
# is brought in after the question: screenshots taken meanwhile must catch
# it at least once each time, before the editor shows the picture.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

work="$E2E_WORK/busy"
mkdir -p "$work"
# 20 megapixels: about a second of decoding on a quiet machine.
/usr/bin/convert /usr/lib/python3/dist-packages/skimage/data/astronaut.png \
    -scale 5000x4000! "$work/slow.png" || e2e_fail "convert could not write the picture"

# The pointer rests at the window's centre; the insect's hot spot is its
# middle (8, 8), and its two widest rows of black (rows 6 and 7 of its
# picture) lie across it.
busy_shown() {
    (($(e2e_count_colour "$1" 316 239 9 1 0 0 0) == 9)) &&
        (($(e2e_count_colour "$1" 317 238 7 1 0 0 0) == 7))
}
# busy_seen_until CHECK TIMEOUT_S: screenshots until CHECK holds; succeeds
# when one of them showed the busy pointer first.
busy_seen_until() {
    local deadline=$((SECONDS + $2)) file="$E2E_WORK/poll.png" seen=""
    while ((SECONDS < deadline)); do
        kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended while waiting for $1"
        if import -window root "$file" 2>/dev/null; then
            if busy_shown "$file"; then
                [[ -n "$seen" ]] || cp "$file" "$E2E_ARTIFACTS/${E2E_NAME}_busy_before_$1.png"
                seen=1
            elif "$1" "$file"; then
                [[ -n "$seen" ]]
                return
            fi
        fi
    done
    e2e_timed_out "$1" "$2" 1
}

e2e_start_x
e2e_start_program "$work" slow.png
e2e_wait_window 20
busy_seen_until e2e_alert_shown 60 || e2e_fail "no busy pointer while the picture was decoded"
e2e_key Return
busy_seen_until e2e_editor_shown 60 || e2e_fail "no busy pointer while the picture was brought in"
e2e_log "the busy pointer showed while the picture was decoded and brought in"
