# Shared functions for the end-to-end tests: the real program in an Xvfb
# server, driven with xdotool and looked at through screenshots.
#
# A script sources this file and calls e2e_init with its two arguments (the
# caption binary and the artifact directory), then e2e_start_x, then
# e2e_start_program. Every wait is bounded; whatever was started is stopped
# by the exit trap, and the work directory is removed.

set -uo pipefail

E2E_CAPTION=""          # the program under test
E2E_ARTIFACTS=""        # screenshots and logs worth keeping
E2E_WORK=""             # temporary directory, removed at exit
E2E_NAME=""             # the script's name, prefixes artifacts
E2E_XVFB_PID=""
E2E_PROGRAM_PID=""
E2E_WINDOW=""           # X window id of the program
E2E_WIN_X=0             # window origin on the root, for clicks and pixels
E2E_WIN_Y=0
E2E_SHOT=""             # path of the last screenshot
E2E_EXIT_STATUS=""      # the program's exit status, once it has ended
E2E_LAUNCHER=()         # what the program is started through (setpriv), if anything

e2e_log() { echo "[e2e ${E2E_NAME}] $*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    exit 1
}

# e2e_init CAPTION ARTIFACT_DIR
e2e_init() {
    [[ $# -eq 2 ]] || { echo "usage: $0 <caption-binary> <artifact-dir>" >&2; exit 2; }
    E2E_CAPTION=$(realpath "$1")
    [[ -x "$E2E_CAPTION" ]] || { echo "not an executable: $1" >&2; exit 2; }
    mkdir -p "$2"
    E2E_ARTIFACTS=$(realpath "$2")
    E2E_NAME=$(basename "$0" .sh)
    E2E_WORK=$(mktemp -d "/tmp/e2e_${E2E_NAME}_XXXXXX")
    # The program remembers fonts in the user's configuration folder: here
    # one of the test's own.
    export XDG_CONFIG_HOME="$E2E_WORK/config"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

e2e_stop_pid() {   # PID: TERM, a short grace, then KILL
    local pid=$1 i
    [[ -n "$pid" ]] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 20; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

e2e_cleanup() {
    local status=$?
    e2e_stop_pid "$E2E_PROGRAM_PID"
    e2e_stop_pid "$E2E_XVFB_PID"
    [[ -n "$E2E_WORK" && -d "$E2E_WORK" ]] && rm -rf "$E2E_WORK"
    if ((status == 0)); then e2e_log "passed"; fi
    exit $status
}

# e2e_start_x [WIDTHxHEIGHT]: starts Xvfb with a screen of that size
# (640x480 if not given) on a free display (it picks one and writes its
# number to fd 3) and exports DISPLAY. -noreset: by default the server
# resets when its last client leaves, and a program connecting during that
# reset (just after the readiness probe below has left) fails to start.
e2e_start_x() {
    local fdfile="$E2E_WORK/display" size=${1:-640x480} i
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fdfile" \
        >"$E2E_ARTIFACTS/${E2E_NAME}_xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    for ((i = 0; i < 100; i++)); do
        [[ -s "$fdfile" ]] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start"
        sleep 0.1
    done
    [[ -s "$fdfile" ]] || e2e_fail "Xvfb named no display within 10 s"
    export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
    for ((i = 0; i < 50; i++)); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    e2e_fail "display $DISPLAY does not answer"
}

# e2e_start_program DIR [ARG...]: runs the program with DIR as its working
# directory and the arguments (through E2E_LAUNCHER when one is set).
# Allegro moves a pointer that lies in a new window to the window's centre,
# from its input thread and so at a moment of its own, which could undo a
# test's first move; e2e_wait_window waits for that move. A pointer where a
# window will open (at the origin, at most 1280x960) is first put aside from
# the centre, so that the move can be seen.
e2e_start_program() {
    local dir=$1 X=0 Y=0 SCREEN=0 WINDOW=0
    shift
    eval "$(xdotool getmouselocation --shell)"
    ((X < 1280 && Y < 960)) && xdotool mousemove 1 1
    (cd "$dir" && exec "${E2E_LAUNCHER[@]}" "$E2E_CAPTION" "$@") \
        >"$E2E_ARTIFACTS/${E2E_NAME}_stdout.log" 2>"$E2E_ARTIFACTS/${E2E_NAME}_stderr.log" &
    E2E_PROGRAM_PID=$!
}

# e2e_wait_window [TIMEOUT_S]: waits for the program's first visible window
# of at least 640x480 (the only client of this server) and records its id
# and origin.
e2e_wait_window() {
    local timeout=${1:-20} deadline id geometry root
    root=$(xwininfo -root -int | awk '/Window id:/ { print $4 }')
    deadline=$((SECONDS + timeout))
    while ((SECONDS < deadline)); do
        kill -0 "$E2E_PROGRAM_PID" 2>/dev/null ||
            e2e_fail "the program ended before it showed a window:" \
                "$(cat "$E2E_ARTIFACTS/${E2E_NAME}_stderr.log" 2>/dev/null)"
        for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            [[ "$id" == "$root" ]] && continue
            geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
            local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
            eval "$geometry"
            if ((WIDTH >= 640 && HEIGHT >= 480)); then
                E2E_WINDOW=$id
                E2E_WIN_X=$X
                E2E_WIN_Y=$Y
                e2e_log "window $id at ($X, $Y), ${WIDTH}x${HEIGHT}"
                e2e_wait_pointer_centred "$WIDTH" "$HEIGHT"
                return 0
            fi
        done
        sleep 0.2
    done
    e2e_fail "no 640x480 window within ${timeout} s"
}

# e2e_wait_pointer_centred WIDTH HEIGHT: when the pointer lies in the window
# just found, waits until Allegro has moved it to the window's centre.
e2e_wait_pointer_centred() {
    local cx=$((E2E_WIN_X + $1 / 2)) cy=$((E2E_WIN_Y + $2 / 2)) deadline=$((SECONDS + 10))
    local X=0 Y=0 SCREEN=0 WINDOW=0
    eval "$(xdotool getmouselocation --shell)"
    ((X >= E2E_WIN_X && X < E2E_WIN_X + $1 && Y >= E2E_WIN_Y && Y < E2E_WIN_Y + $2)) || return 0
    while ((X != cx || Y != cy)); do
        ((SECONDS < deadline)) || e2e_fail "the pointer stayed at ($X, $Y), not moved to the window's centre"
        sleep 0.05
        eval "$(xdotool getmouselocation --shell)"
    done
}

# e2e_screenshot NAME: the whole screen into the artifact dir, as E2E_SHOT.
e2e_screenshot() {
    E2E_SHOT="$E2E_ARTIFACTS/${E2E_NAME}_$1.png"
    import -window root "$E2E_SHOT" 2>/dev/null || e2e_fail "screenshot $1 failed"
}

# e2e_pixel FILE X Y: prints "R G B" (0..255) of the pixel at window
# coordinates X, Y. ImageMagick's txt: lines read "0,0: (R,G,B)  #RRGGBB ...".
e2e_pixel() {
    local file=$1 x=$(($2 + E2E_WIN_X)) y=$(($3 + E2E_WIN_Y))
    /usr/bin/convert "$file" -crop "1x1+${x}+${y}" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR == 2 { printf "%d %d %d\n", $3, $4, $5 }'
}

# e2e_count_colour FILE X Y W H R G B: pixels of the window area within 40
# of the colour in every component.
e2e_count_colour() {
    local file=$1 x=$(($2 + E2E_WIN_X)) y=$(($3 + E2E_WIN_Y)) w=$4 h=$5
    /usr/bin/convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
        awk -F'[(),]' -v r="$6" -v g="$7" -v b="$8" '
            function near(a, c) { return a - c <= 40 && c - a <= 40 }
            NR > 1 && near($3, r) && near($4, g) && near($5, b) { n++ }
            END { print n + 0 }'
}

# e2e_expect_pixel FILE X Y R G B WHAT: fails unless the pixel is within 40
# of the colour in every component.
e2e_expect_pixel() {
    local got r g b
    got=$(e2e_pixel "$1" "$2" "$3")
    read -r r g b <<<"$got"
    if ((r - $4 > 40 || $4 - r > 40 || g - $5 > 40 || $5 - g > 40 || b - $6 > 40 || $6 - b > 40)); then
        e2e_fail "$7: pixel ($2, $3) is ($got), expected ($4 $5 $6)"
    fi
}

# e2e_wait_pixel X Y R G B [TIMEOUT_S]: waits until the screen shows that
# colour at window coordinates X, Y.
e2e_wait_pixel() {
    local deadline=$((SECONDS + ${6:-20})) file="$E2E_WORK/poll.png" got r g b
    while ((SECONDS < deadline)); do
        kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended while waiting for ($1, $2)"
        if import -window root "$file" 2>/dev/null; then
            got=$(e2e_pixel "$file" "$1" "$2")
            read -r r g b <<<"$got"
            if ((r - $3 <= 40 && $3 - r <= 40 && g - $4 <= 40 && $4 - g <= 40 &&
                 b - $5 <= 40 && $5 - b <= 40)); then
                return 0
            fi
        fi
        sleep 0.2
    done
    e2e_fail "pixel ($1, $2) did not become ($3 $4 $5) within ${6:-20} s (last: ${got:-none})"
}

# e2e_wait_screen CHECK [TIMEOUT_S]: takes screenshots until the function
# CHECK, given the screenshot's path, succeeds. What CHECK says on standard
# error is kept back until the time is up; then the last screenshot goes to
# the artifacts and CHECK runs on it once more to say what did not hold.
e2e_wait_screen() {
    local deadline=$((SECONDS + ${2:-20})) file="$E2E_WORK/poll.png" taken=""
    while ((SECONDS < deadline)); do
        kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended while waiting for $1"
        if import -window root "$file" 2>/dev/null; then
            taken=1
            "$1" "$file" 2>/dev/null && return 0
        fi
        sleep 0.2
    done
    e2e_timed_out "$1" "${2:-20}" "$taken"
}

# e2e_wait_shot NAME CHECK [TIMEOUT_S]: like e2e_wait_screen, but CHECK must
# hold on two screenshots in a row with the same pixels, so that a screen
# caught half redrawn does not count. The second one is kept in the artifact
# dir under NAME, as E2E_SHOT.
e2e_wait_shot() {
    local deadline=$((SECONDS + ${3:-20})) file="$E2E_WORK/poll.png" taken="" sum previous=""
    while ((SECONDS < deadline)); do
        kill -0 "$E2E_PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended while waiting for $2"
        sum=""
        if import -window root "$file" 2>/dev/null; then
            taken=1
            if "$2" "$file" 2>/dev/null; then
                sum=$(identify -format '%#' "$file" 2>/dev/null)
                if [[ -n "$sum" && "$sum" == "$previous" ]]; then
                    E2E_SHOT="$E2E_ARTIFACTS/${E2E_NAME}_$1.png"
                    cp "$file" "$E2E_SHOT"
                    return 0
                fi
            fi
        fi
        previous=$sum
        sleep 0.1
    done
    e2e_timed_out "$2" "${3:-20}" "$taken"
}

# e2e_timed_out CHECK TIMEOUT_S TAKEN: the end of a screen wait that ran out
# of time; with a screenshot taken, keeps it and lets CHECK say what failed.
e2e_timed_out() {
    if [[ -n "$3" ]]; then
        cp "$E2E_WORK/poll.png" "$E2E_ARTIFACTS/${E2E_NAME}_timeout_$1.png"
        "$1" "$E2E_WORK/poll.png"
    fi
    e2e_fail "the screen did not satisfy $1 within $2 s"
}

# e2e_region_sum FILE X Y W H: a checksum of the window area's pixels, to
# tell whether the area differs between two screenshots.
e2e_region_sum() {
    /usr/bin/convert "$1" -crop "${4}x${5}+$(($2 + E2E_WIN_X))+$(($3 + E2E_WIN_Y))" +repage \
        -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# e2e_changed_box FILE_A FILE_B X Y W H: prints "X1 Y1 X2 Y2", the smallest
# box in window coordinates that holds every pixel of the area differing
# between the two screenshots, or "none" when the area is the same in both.
# The difference is made black and white, with a black border so that the
# trim box never starts from a changed corner.
e2e_changed_box() {
    local x=$(($3 + E2E_WIN_X)) y=$(($4 + E2E_WIN_Y)) any box w h bx by
    read -r any box < <(/usr/bin/convert "$1" "$2" -crop "${5}x${6}+${x}+${y}" +repage \
        -compose difference -composite -colorspace gray -threshold 0 \
        -bordercolor black -border 1 -format '%[fx:maxima] %@' info: 2>/dev/null)
    if [[ "$any" != 1 ]]; then
        echo none
        return 0
    fi
    IFS='x+' read -r w h bx by <<<"$box"
    echo "$(($3 + bx - 1)) $(($4 + by - 1)) $(($3 + bx + w - 2)) $(($4 + by + h - 2))"
}

# e2e_count_colours FILE X Y W H: the number of distinct colours in the
# window area.
e2e_count_colours() {
    /usr/bin/convert "$1" -crop "${4}x${5}+$(($2 + E2E_WIN_X))+$(($3 + E2E_WIN_Y))" +repage \
        -unique-colors -format '%w\n' info:
}

# e2e_click X Y [BUTTON]: press and release at window coordinates; button 1
# is the left one, 3 the right one.
e2e_click() {
    local button=${3:-1}
    xdotool mousemove "$(($1 + E2E_WIN_X))" "$(($2 + E2E_WIN_Y))"
    sleep 0.05
    xdotool mousedown "$button"
    sleep 0.08
    xdotool mouseup "$button"
    sleep 0.1
}

# e2e_double_press_row [ROW]: a double press on list row ROW (0 if not
# given) of a file selector shown in full in E2E_SHOT, on the 640x480
# screen. The first press fills the name field, and only then the second
# takes the file, since two presses between two polls of the program would
# count as one.
E2E_ROW0_X=200 E2E_ROW0_Y=191   # inside list row 0; row r lies 8r below
e2e_name_field() { e2e_region_sum "$1" 216 172 200 9; }
e2e_double_press_row() {
    local y=$((E2E_ROW0_Y + 8 * ${1:-0}))
    E2E_NAME_BEFORE=$(e2e_name_field "$E2E_SHOT")
    e2e_click $E2E_ROW0_X $y
    e2e_wait_screen e2e_name_field_changed 10
    e2e_click $E2E_ROW0_X $y
}
e2e_double_press_row0() { e2e_double_press_row 0; }
e2e_name_field_changed() { [[ "$(e2e_name_field "$1")" != "$E2E_NAME_BEFORE" ]]; }

# e2e_move X Y: the pointer to window coordinates, e.g. out of a checked area.
e2e_move() {
    xdotool mousemove "$(($1 + E2E_WIN_X))" "$(($2 + E2E_WIN_Y))"
    sleep 0.05
}

# e2e_type TEXT: types the text into the program's window.
e2e_type() {
    xdotool type --delay 40 "$1"
}

# e2e_bind_keys KEYSYM...: gives each keysym (eacute, EuroSign) a key of
# its own in the server's keyboard map, before the program starts. xdotool
# types a character the map lacks by binding it to a spare key for that one
# stroke; a program that reads the map back late, under load, then finds
# the binding gone and the stroke lost.
e2e_bind_keys() {
    local keysym
    for keysym in "$@"; do
        xmodmap -e "keycode any = $keysym" || e2e_fail "no key could be given to $keysym"
    done
}

# e2e_key NAME...: X key names such as Return, Escape, BackSpace.
e2e_key() {
    xdotool key --delay 40 "$@"
}

# e2e_wait_file FILE [TIMEOUT_S]: waits for FILE to exist and hold bytes
# (a save landing); fails when it does not within the time (10 s).
e2e_wait_file() {
    local deadline=$((SECONDS + ${2:-10}))
    while ((SECONDS < deadline)); do
        [[ -s "$1" ]] && return 0
        sleep 0.1
    done
    e2e_fail "$1 was not written within ${2:-10} s"
}

# e2e_wait_rewritten FILE ORIGINAL WHAT [TIMEOUT_S]: waits for FILE to differ
# from ORIGINAL (a save landing over it); fails with WHAT when it does not
# within the time (5 s).
e2e_wait_rewritten() {
    local deadline=$((SECONDS + ${4:-5}))
    while ((SECONDS < deadline)); do
        cmp -s "$2" "$1" || return 0
        sleep 0.1
    done
    e2e_fail "$3"
}

# e2e_wait_exit [TIMEOUT_S]: waits for the program to end and sets
# E2E_EXIT_STATUS; fails when it is still running at the deadline.
e2e_wait_exit() {
    local deadline=$((SECONDS + ${1:-20}))
    while ((SECONDS < deadline)); do
        if ! kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; then
            wait "$E2E_PROGRAM_PID"
            E2E_EXIT_STATUS=$?
            E2E_PROGRAM_PID=""
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "the program did not end within ${1:-20} s"
}

# The editor on the 640x480 window, for the tests that work in it.
E2E_SAVE_PICTURE="560 360" E2E_UNDO="380 380" E2E_QUIT="480 400" E2E_EDGE="590 400"
# The editor screen: the "Load Picture" label in black, and no alert or
# selector over it.
e2e_editor_shown() {
    (($(e2e_count_colour "$1" 344 356 96 14 0 0 0) > 40)) && ! e2e_alert_shown "$1" &&
        ! e2e_selector_shown "$1"
}
# An alert's red title over its text, in the middle of the screen.
e2e_alert_shown() { (($(e2e_count_colour "$1" 220 200 200 26 255 0 0) > 10)); }
# A file selector: "Cancel" filled red.
E2E_SELECTOR_CANCEL="346 326"
e2e_selector_shown() { [[ "$(e2e_pixel "$1" $E2E_SELECTOR_CANCEL)" == "255 0 0" ]]; }
# The pointer drawn at rest at (400, 300), on the white right of the palette.
e2e_pointer_at_rest() { (($(e2e_count_colour "$1" 396 296 16 20 0 0 0) > 20)); }
# Dark text on the status line under the picture.
e2e_status_shown() { (($(e2e_count_colour "$1" 30 202 184 8 0 0 0) > 20)); }

# e2e_save_as NAME: Save Picture, the name typed over the selector's field
# and taken (the first Enter applies it, the second takes it).
e2e_save_as() {
    e2e_click $E2E_SAVE_PICTURE
    e2e_wait_screen e2e_selector_shown 10
    e2e_key Escape
    e2e_type "$1"
    e2e_key Return Return
}

# e2e_picture_sum FILE: a checksum of the picture area's pixels on the screen.
e2e_picture_sum() { e2e_region_sum "$1" 0 0 320 200; }

# e2e_file_pixels FILE: a checksum of a picture file's pixels as RGB, so that
# a PCX and a PNG of the same picture, or two PNGs, compare.
e2e_file_pixels() { /usr/bin/convert "$1" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }

# e2e_tools TOOL...: the helper programs built beside the program (pcx_check,
# caption-stamp), found in E2E_TOOLS; fails when one is missing.
E2E_TOOLS=""
e2e_tools() {
    local tool
    E2E_TOOLS=$(dirname "$E2E_CAPTION")
    for tool in "$@"; do
        [[ -x "$E2E_TOOLS/$tool" ]] || e2e_fail "no $tool beside the program"
    done
}

# e2e_palette_hex PCX COLOUR: the file's palette entry the editor shows as
# screen colour COLOUR (file colour COLOUR - 16), as rrggbb.
e2e_palette_hex() {
    tail -c 768 "$1" | od -An -tx1 -v -j $((3 * ($2 - 16))) -N 3 | tr -d ' \n'
}

# e2e_headless_stamp PICTURE OUT_DIR FORMAT RECIPE: the headless stamp of the
# recipe's text onto PICTURE, written into OUT_DIR as FORMAT.
e2e_headless_stamp() {
    printf '%s\n' "$4" >"$E2E_WORK/headless.caption"
    "$E2E_TOOLS/caption-stamp" --recipe "$E2E_WORK/headless.caption" --format "$3" --out "$2" \
        "$1" >/dev/null || e2e_fail "caption-stamp could not stamp $1 with: $4"
}
