// The sizes fonts are made at, in pixels per em: for the font maker's
// options and for the editor's size question alike.
#pragma once

// Sizes an outline face is drawn at.
constexpr int SMALLEST_SIZE = 4, LARGEST_SIZE = 255;
// The size asked for when none is given.
constexpr int DEFAULT_SIZE = 16;
// The most rows a font's cells may have: the editor's caption line holds no
// taller font, so the font maker makes none (the screen's layout is built
// round it).
constexpr int TALLEST_FONT_ROWS = 71;
