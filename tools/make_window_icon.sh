#!/usr/bin/env bash
# Writes src/device/window_icon.h, the window's icon as XPM data, from the
# desktop icon data/caption.svg at 48x48. Run it again after changing the SVG.
# Needs ImageMagick (called as /usr/bin/convert).
# usage: bash tools/make_window_icon.sh
set -euo pipefail
cd "$(dirname "$0")/.."
size=48
out=src/device/window_icon.h
{
    cat <<HEADER
// The window's icon: data/caption.svg at ${size}x${size} as XPM data, written
// by tools/make_window_icon.sh. X takes it as a char** it only reads.
#pragma once

// clang-format off
inline const char* const window_icon_xpm[] = {
HEADER
    # ImageMagick's XPM, without its comment lines and declaration.
    /usr/bin/convert -background none data/caption.svg -resize "${size}x${size}" xpm:- |
        grep '^"' | sed 's/};$//'
    echo "};"
    echo "// clang-format on"
} >"$out"
echo "wrote $out"
