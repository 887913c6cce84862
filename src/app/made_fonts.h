// Fonts of other kinds (TrueType, OpenType, PCF, BDF, PSF, Windows FON,
// gzip'd or not) made into the editor's own in the program, by the font
// maker's library, as caption-font would make them: Latin-1 (32 to 255), or
// for a face without all of it, 32 to the last code before one it lacks when
// that holds ASCII (only ASCII when the face has no letter beyond it).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/bounded_work.h"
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

// How long Load Font gives the making of a font, the search for a size that
// fits included, before it gives up: a hinting loop in a damaged font can
// hold FreeType for many seconds, and the largest Latin-1 font is made in a
// fraction of one.
constexpr std::chrono::seconds FONT_MAKING_LIMIT{5};
// Why a font's making was given up at the limit, in the editor's words ("making
// it took more than 5 seconds"); a making the user cancelled gives WORK_CANCELLED.
const std::string& font_making_too_long();
// A bound of FONT_MAKING_LIMIT from now (or limit), cancelled by the user's
// Escape, which the input layer is polled for meanwhile.
WorkBound font_making_bound(std::chrono::milliseconds limit = FONT_MAKING_LIMIT);

// A GEM font image made from the font file name (in the working directory)
// at size pixels, in a child process given up at the bound, or a Problem
// that says why in the editor's words, with a size that fits when the font
// would be too large.
Result<std::vector<uint8_t>> make_font(const char* name, int size, const WorkBound& bound);

// The largest size below size that the file can be made at and that fits
// (whose made image fits accepts), or 0 when none does or the bound ends the
// search. Outline faces are searched by halving, on the understanding that a
// font grows with its size.
using FontFits = std::function<bool(const std::vector<uint8_t>& image)>;
int largest_size_that_fits(const char* name, int size, const FontFits& fits,
                           const WorkBound& bound);
