#!/usr/bin/env bash
# Build helper for a Debian machine, run as root.
#   bash tools/dev.sh run [ARG...]
#                            check for an X display, install what the program needs,
#                            build the program and the ready fonts (in build-run/),
#                            start it in examples/ with the arguments
#   bash tools/dev.sh test   install what is missing, build and test plain, run every
#                            fuzz target briefly (FUZZ_SECONDS each, 15), build the
#                            Debian package, install it, run it, remove it, then build
#                            and test with address + undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."

# What building and running the program takes; the rest is for the tests,
# the font maker, the fuzz targets and the package.
# The ready fonts of examples/fonts are made by the font maker from
# Debian's font packages. GraphicsMagick opens pictures of other kinds.
run_packages=(build-essential cmake pkg-config liballegro4-dev
              libfreetype-dev zlib1g-dev libpng-dev libgraphicsmagick1-dev
              fonts-dejavu-core xfonts-terminus console-setup-linux)
# The font maker's tests also read DejaVu's extra faces (ExtraLight,
# Oblique, Italic) and the X11 bitmap fonts in other character sets. Pillow
# writes the imaging tests' pictures and reads back the PNG files the
# program writes; the colour reduction's test reads python3-skimage's
# photos; xmodmap gives the end-to-end tests' accented letters keys;
# setfacl and setfattr (acl, attr) give a file the access list and
# attributes that a save must keep.
packages=("${run_packages[@]}" libgtest-dev libbenchmark-dev acl attr
          xvfb xdotool x11-xserver-utils imagemagick python3-pil python3-skimage x11-utils desktop-file-utils dpkg-dev lintian file
          clang clang-format libclang-rt-14-dev fonts-dejavu-extra xfonts-base)

install_packages() {   # install_packages NAME...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "packages: installing ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "packages: all $# there"
    fi
}

build() {   # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

# The processor time of the finished children, from `times` (which must run
# in the shell itself, not in a subshell of its own) on standard input.
children_seconds() {
    awk 'NR == 2 {
        split($1, u, /m|s/); split($2, s, /m|s/)
        printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
}

# quiet_build DIR TARGET...: builds with the compile lines in DIR/build.log,
# counting the steps on one line; on failure shows the log's end.
quiet_build() {
    local dir=$1 before pid status steps=0
    shift
    times >"$dir/times"
    before=$(children_seconds <"$dir/times")
    SECONDS=0
    cmake --build "$dir" -j"$(nproc)" --target "$@" >"$dir/build.log" 2>&1 &
    pid=$!
    count_steps() { grep -cE '(Building|Linking|Making) ' "$dir/build.log"; }
    while kill -0 "$pid" 2>/dev/null; do
        [[ -t 1 ]] && printf '\rbuild: %d steps' "$(count_steps)"
        sleep 1
    done
    wait "$pid"
    status=$?
    steps=$(count_steps)
    [[ -t 1 ]] && printf '\r'
    if ((status != 0)); then
        echo "build: failed; the end of $dir/build.log:"
        tail -n 30 "$dir/build.log"
        exit 1
    fi
    times >"$dir/times"
    echo "build: $steps steps in ${SECONDS} s, $(($(children_seconds <"$dir/times") - before))" \
         "processor-seconds ($dir/build.log)"
}

# Says how to get a display, before anything is installed or built, when
# there is none to open a window on.
check_display() {
    local problem=""
    if [[ -z "${DISPLAY:-}" ]]; then
        problem="DISPLAY is not set"
    elif command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
        problem="the display $DISPLAY does not answer"
    fi
    [[ -z "$problem" ]] && return 0
    cat >&2 <<MESSAGE
caption needs an X display, and $problem. Either
  - run this in a terminal of a desktop session (DISPLAY is set there),
  - log in with ssh -X (or -Y) from a machine with a desktop, or
  - start a virtual one here and look at it with screenshots:
      apt-get install -y xvfb && Xvfb :1 -screen 0 1920x1080x24 &
      export DISPLAY=:1
then run this again.
MESSAGE
    exit 1
}

case "${1:-}" in
run)
    shift
    check_display
    install_packages "${run_packages[@]}"
    # Only the programs and the ready fonts, optimised but without debug
    # information: the quickest build that runs smoothly.
    mkdir -p build-run
    if ! cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
        -DBUILD_TESTING=OFF -DCAPTION_BENCHMARKS=OFF >build-run/configure.log 2>&1; then
        echo "configure: failed; build-run/configure.log says:"
        tail -n 30 build-run/configure.log
        exit 1
    fi
    echo "configure: build-run/ (Release)"
    quiet_build build-run caption caption-font pcx_check ready_fonts
    echo "fonts: $(find examples/fonts -name '*.fnt' 2>/dev/null | wc -l) ready fonts in examples/fonts/"
    echo "starting build-run/caption in examples/"
    cd examples && exec ../build-run/caption "$@"
    ;;
test)
    install_packages "${packages[@]}"
    status=0
    build build -DCAPTION_WERROR=ON
    (cd build && ctest --output-on-failure -j2) || status=1
    # Every fuzz target briefly under libFuzzer (clang, sanitizers), from its
    # seeds and regression corpus.
    for target in $(bash tools/fuzz.sh list); do
        bash tools/fuzz.sh "$target" "${FUZZ_SECONDS:-15}" || status=1
    done
    bash tests/install/package_test.sh build || status=1
    # The sanitizer build last, so that the run ends with the test summary.
    build build-sanitize -DCAPTION_WERROR=ON -DCAPTION_SANITIZE=ON -DCAPTION_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
    (cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j2) || status=1
    exit $status
    ;;
*)
    echo "usage: bash tools/dev.sh run|test" >&2
    exit 2
    ;;
esac
