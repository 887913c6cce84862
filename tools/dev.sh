#!/usr/bin/env bash
# Build helper for a Debian machine, run as root.
#   bash tools/dev.sh run    install what is missing, build, start caption in examples/
#   bash tools/dev.sh test   install what is missing, build twice (plain and with
#                            address + undefined-behaviour sanitizers), run every test,
#                            then run every fuzz target briefly (FUZZ_SECONDS each, 15)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config liballegro4-dev libgtest-dev libbenchmark-dev
          xvfb xdotool imagemagick x11-utils
          libfreetype-dev zlib1g-dev libpng-dev fonts-dejavu-core xfonts-terminus console-setup-linux
          clang libclang-rt-14-dev)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

build() {   # build DIR [cmake options...]
    local dir=$1; shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
run)
    install_packages
    build build
    if [[ -z "${DISPLAY:-}" ]]; then
        echo "caption needs an X display: set DISPLAY (or start one, e.g. Xvfb :1 & DISPLAY=:1)." >&2
        exit 1
    fi
    cd examples && exec ../build/caption
    ;;
test)
    install_packages
    status=0
    build build -DCAPTION_WERROR=ON
    (cd build && ctest --output-on-failure -j2) || status=1
    build build-sanitize -DCAPTION_WERROR=ON -DCAPTION_SANITIZE=ON -DCAPTION_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
    (cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j2) || status=1
    # Every fuzz target briefly under libFuzzer (clang, sanitizers), from its
    # seeds and regression corpus.
    for target in $(bash tools/fuzz.sh list); do
        bash tools/fuzz.sh "$target" "${FUZZ_SECONDS:-15}" || status=1
    done
    exit $status
    ;;
*)
    echo "usage: bash tools/dev.sh run|test" >&2
    exit 2
    ;;
esac
