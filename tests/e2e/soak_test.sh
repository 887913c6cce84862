# A long random run of the GUI: SOAK_ACTIONS (2000) seeded random actions
# (pointer moves, presses anywhere and more often inside the dialogs, double
# presses on list rows and the selector's parent button, printable keys,
# Backspace, Escape, Return) against the program in a scratch folder of
# pictures, fonts and a subfolder. It passes when the program never crashes,
# never reports a sanitizer error, always answers (its pointer follows a
# move, it does not spin), and writes no file outside the scratch folder.
# A normal Quit starts it again. Replay a run with SOAK_SEED=<seed>; the
# actions are logged to the artifacts.
#
# Where a private mount namespace can be made (root, as in CI), the program
# runs with every mount read-only except the scratch folder, so that no
# random save can land elsewhere; either way files newer than the run are
# looked for where the selector's folders lead first.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

seed=${SOAK_SEED:-$(date +%s)}
actions=${SOAK_ACTIONS:-2000}
batch=25                 # actions per xdotool call
check_every=250          # actions between liveness checks
RANDOM=$seed
e2e_log "seed $seed, $actions actions (replay: SOAK_SEED=$seed)"
action_log="$E2E_ARTIFACTS/${E2E_NAME}_actions.log"
echo "seed $seed" >"$action_log"

examples="$(dirname "${BASH_SOURCE[0]}")/../../examples"
scratch="$E2E_WORK/scratch"
mkdir -p "$scratch/sub"
# The fonts the program remembers are kept in the scratch folder too.
export XDG_CONFIG_HOME="$scratch/.config"
cp "$examples/lake.pcx" "$examples/big16.fnt" "$examples/mid12.fnt" "$scratch/"
cp "$examples/lake.pcx" "$scratch/sub/copy.pcx"
cp "$examples/mid12.fnt" "$scratch/sub/"
{ printf '\x89PNG\r\n\x1a\n'; head -c 300 /dev/zero; } >"$scratch/wrong.pcx"
head -c 5000 "$examples/lake.pcx" >"$scratch/short.pcx"
marker="$E2E_WORK/marker"
touch "$marker"
sleep 1   # files written in the run are strictly newer

read_only_elsewhere=0
if unshare --mount --propagation private true 2>/dev/null; then read_only_elsewhere=1; fi

start_program() {
    local stderr="$E2E_ARTIFACTS/${E2E_NAME}_stderr.log"
    if ((read_only_elsewhere)); then
        SCRATCH="$scratch" CAPTION="$E2E_CAPTION" unshare --mount --propagation private -- bash -c '
            mount --bind "$SCRATCH" "$SCRATCH" || exit 90
            awk "{ print \$5 }" /proc/self/mountinfo | sort -u | while read -r m; do
                [[ "$m" == "$SCRATCH" ]] || mount -o remount,bind,ro "$m" 2>/dev/null
            done
            cd "$SCRATCH" && exec "$CAPTION"' >>"$E2E_ARTIFACTS/${E2E_NAME}_stdout.log" 2>>"$stderr" &
    else
        (cd "$scratch" && exec "$E2E_CAPTION") >>"$E2E_ARTIFACTS/${E2E_NAME}_stdout.log" 2>>"$stderr" &
    fi
    E2E_PROGRAM_PID=$!
    e2e_wait_window 30
}

sanitizer_report() {
    grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|AddressSanitizer' \
        "$E2E_ARTIFACTS/${E2E_NAME}_stderr.log" 2>/dev/null | head -5
}

# The program still there: a normal Quit (status 0) starts it again,
# anything else fails.
starts=0
check_running() {
    kill -0 "$E2E_PROGRAM_PID" 2>/dev/null && return 0
    wait "$E2E_PROGRAM_PID"
    local status=$?
    E2E_PROGRAM_PID=""
    [[ -z "$(sanitizer_report)" ]] || e2e_fail "sanitizer report: $(sanitizer_report)"
    ((status == 0)) || e2e_fail "the program ended with status $status after action $1: $(tail -5 "$E2E_ARTIFACTS/${E2E_NAME}_stderr.log")"
    e2e_log "quit after action $1; starting again"
    echo "# quit, started again" >>"$action_log"
    start_program
    starts=$((starts + 1))
}

# CPU ticks the program used, from /proc.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$E2E_PROGRAM_PID/stat" 2>/dev/null || echo 0; }
tick_rate=$(getconf CLK_TCK)

# Answers: with no input for a second it does not spin, and its pointer
# follows a move in the bottom-right corner, where no dialog lies.
check_alive() {
    local before after
    before=$(cpu_ticks)
    sleep 1
    after=$(cpu_ticks)
    (((after - before) * 100 < tick_rate * 90)) ||
        e2e_fail "the program spins with no input after action $1"
    e2e_move 630 470
    sleep 0.3
    e2e_screenshot "alive_a"
    local shot_a=$E2E_SHOT
    e2e_move 605 445
    pointer_moved() { [[ "$(e2e_changed_box "$shot_a" "$1" 590 430 50 50)" != none ]]; }
    e2e_wait_screen pointer_moved 20 || e2e_fail "the pointer does not follow after action $1"
}

rand() { echo $((RANDOM % $1)); }
keys=(a b c e k m p x z 0 1 9 period slash minus underscore space asterisk
      BackSpace BackSpace Escape Return Return Tab Left Right Delete)

# One action: appends its xdotool words to cmd and its line to the log.
next_action() {
    local kind x y r
    kind=$(rand 100)
    if ((kind < 30)); then                 # move
        x=$(rand 640) y=$(rand 480)
        cmd+=(mousemove $x $y)
        echo "move $x $y" >>"$action_log"
    elif ((kind < 62)); then               # press, more often over the dialogs
        if (($(rand 10) < 6)); then x=$((160 + $(rand 320))) y=$((140 + $(rand 200)));
        else x=$(rand 640) y=$(rand 480); fi
        local button=1
        (($(rand 8) == 0)) && button=3
        cmd+=(mousemove $x $y mousedown $button sleep 0.08 mouseup $button)
        echo "press $button $x $y" >>"$action_log"
    elif ((kind < 68)); then               # double press on a list row: files and folders
        r=$(rand 16)
        y=$((192 + 8 * r))
        cmd+=(mousemove 200 $y mousedown 1 sleep 0.08 mouseup 1 sleep 0.12 mousedown 1 sleep 0.08 mouseup 1)
        echo "double-press row $r" >>"$action_log"
    elif ((kind < 71)); then               # the selector's parent folder button
        cmd+=(mousemove 184 172 mousedown 1 sleep 0.08 mouseup 1)
        echo "parent" >>"$action_log"
    else                                   # a key
        local k=${keys[$(rand ${#keys[@]})]}
        cmd+=(key $k)
        echo "key $k" >>"$action_log"
    fi
}

e2e_start_x
start_program

done_actions=0
started=$SECONDS
while ((done_actions < actions)); do
    cmd=()
    for ((i = 0; i < batch && done_actions < actions; i++)); do
        next_action
        done_actions=$((done_actions + 1))
    done
    xdotool "${cmd[@]}" 2>/dev/null
    check_running $done_actions
    [[ -z "$(sanitizer_report)" ]] || e2e_fail "sanitizer report after action $done_actions: $(sanitizer_report)"
    if ((done_actions % check_every == 0)); then check_alive $done_actions; fi
done
check_running $done_actions
check_alive $done_actions
e2e_screenshot "end"

# Pictures the run wrote outside the scratch folder (the program writes
# nothing else), looked for where the selector leads first: the scratch
# folder's parents and the examples.
written_by_program() { [[ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' ')" == 0a050108 ]]; }
outside=$( {
    d=$scratch
    while [[ "$d" != / ]]; do
        d=$(dirname "$d")
        find "$d" -maxdepth 1 -newer "$marker" -type f 2>/dev/null
    done
    find "$(realpath "$examples")" -newer "$marker" -type f 2>/dev/null
} | grep -v "^$E2E_WORK/" | while read -r f; do written_by_program "$f" && echo "$f"; done | head -5)
[[ -z "$outside" ]] || e2e_fail "files written outside the scratch folder: $outside"
[[ -z "$(sanitizer_report)" ]] || e2e_fail "sanitizer report: $(sanitizer_report)"
e2e_log "$actions actions in $((SECONDS - started)) s, $starts restarts after Quit," \
        "read-only elsewhere: $read_only_elsewhere; scratch now: $(cd "$scratch" && ls -A | tr '\n' ' ')"
