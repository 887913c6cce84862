// Fonts of other kinds (TrueType, OpenType, PCF, BDF, PSF, Windows FON,
// gzip'd or not) made into the editor's own in the program, by the font
// maker's library, as caption-font would make them: Latin-1 (32 to 255), or
// for a face without all of it, 32 to the last code before one it lacks when
// that holds ASCII (only ASCII when the face has no letter beyond it).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/problem.h"

// The digits the size question takes.
constexpr int FONT_SIZE_DIGITS = 3;

// How a font file is loaded: as it is (a GEM font, or no font at all, which
// the GEM reader then refuses with its reason), or made at a size: any for
// an outline face, else one of its strikes.
struct FontFileKind {
    bool made = false;
    bool outline = false;
    std::vector<int> strikes;   // increasing; empty for an outline face
};
FontFileKind font_file_kind(const char* name);

// The size Load Font offers for a file: the last size made when the file
// can be made at it, else the strike nearest to it.
int offered_font_size(const FontFileKind& kind, int last_size);

// A GEM font image made from the font file name (in the working directory)
// at size pixels, or a Problem that says why in the editor's words, with a
// size that fits when the font would be too large.
Result<std::vector<uint8_t>> make_font(const char* name, int size);

// The largest size below size that the file can be made at and that fits
// (whose made image fits accepts), or 0 when none does. Outline faces are
// searched by halving, on the understanding that a font grows with its size.
using FontFits = std::function<bool(const std::vector<uint8_t>& image)>;
int largest_size_that_fits(const char* name, int size, const FontFits& fits);
