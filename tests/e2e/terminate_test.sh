# SIGTERM after a picture was brought in: the program leaves the signals
# that ask it to end to the system (Allegro's own handler for them aborted
# now and then, when its X input thread held the driver's lock), and ends
# by SIGTERM itself, never by SIGABRT, in each of a few runs.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

RUNS=3
pictures="$E2E_WORK/pictures"
mkdir -p "$pictures"
/usr/bin/convert -size 400x300 gradient:red-blue "$pictures/photo.png" ||
    e2e_fail "convert could not make the picture"

alert_shown() { (($(e2e_count_colour "$1" 260 200 120 26 255 0 0) > 10)); }
editor_shown() { (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && ! alert_shown "$1"; }

# The signals a process catches, from its status: SigCgt as a bit mask.
caught() { awk '/^SigCgt:/ { print $2 }' "/proc/$1/status"; }

e2e_start_x
for ((run = 1; run <= RUNS; run++)); do
    e2e_start_program "$pictures" photo.png
    e2e_wait_window 20
    e2e_wait_screen alert_shown 20
    e2e_key Return
    e2e_wait_screen editor_shown 20
    mask=$((16#$(caught "$E2E_PROGRAM_PID")))
    for signal in HUP INT QUIT TERM; do
        number=$(kill -l "$signal")
        (((mask >> (number - 1)) & 1)) && e2e_fail "run $run: SIG$signal is caught by a handler"
    done
    # Moving the pointer keeps Allegro's input thread busy as the signal comes.
    for x in 100 140 180 220; do xdotool mousemove "$x" 100; done
    kill -TERM "$E2E_PROGRAM_PID"
    wait "$E2E_PROGRAM_PID"
    status=$?
    ((status == 128 + $(kill -l TERM))) || e2e_fail "run $run: ended with status $status, not by SIGTERM"
    E2E_PROGRAM_PID=""
done
