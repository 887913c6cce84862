// GEM bitmap font files as the font maker writes them: an 88-byte header in
// Intel byte order, the character offset table and one glyph strike, with
// the header's metrics filled in from the glyphs. Every glyph's cell is its
// advance: ink that overhangs it is moved in the least it can, and a cell
// grows only for ink wider than the advance.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fontmaker/font_sizes.h"
#include "gfx/font.h"

// Offset table entries are signed 16-bit pixel positions.
constexpr int GEM_WIDEST_STRIKE = 32767;
// The face name field: 32 bytes, NUL-padded, so 31 characters.
constexpr size_t GEM_NAME_LENGTH = 31;
constexpr int GEM_LOWEST_CODE = 0, GEM_HIGHEST_CODE = 255;
// Pixels --spacing adds after every glyph: down to glyphs that touch, up to
// a gap wider than any letter.
constexpr int LEAST_SPACING = -64, MOST_SPACING = 64;

// One character as a font source draws it, in the terms FreeType uses: ink
// `width` x `height` pixels whose top row is `top` rows above the baseline
// (the baseline being the line under the letters' feet) and whose left
// column is `left` pixels right of the pen, which then moves on `advance`.
// A source trims the box to the ink, so its edges hold set pixels.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> ink;   // width * height, row by row, 1 = ink

    bool inked() const { return width > 0 && height > 0; }
};

// What the header's line distances are measured from: the heights of the
// reference letters, in rows above (or, for the descender, below) the
// baseline. 0 where the source has no such letter.
struct ReferenceHeights {
    int capital = 0;     // 'H'
    int small = 0;       // 'x'
    int descender = 0;   // 'p'
};

struct GemFontSpec {
    std::string name;   // at most GEM_NAME_LENGTH characters
    int font_id = 0;
    int point_size = 0;
    int first = 32;              // code of glyphs[0]
    std::vector<Glyph> glyphs;   // codes first .. first + size - 1
    int spacing = 0;             // pixels added after every glyph
    // Rows the cell keeps above and below the baseline at least: a bitmap
    // face's designed cell; 0 to fit the cell to the ink.
    int cell_ascent = 0, cell_descent = 0;
    ReferenceHeights references;
};

// The layout numbers of a font before its bytes are made.
struct GemLayout {
    int ascent = 0, descent = 0;   // cell rows above and below the baseline
    int strike_width = 0;          // pixels
    int row_bytes = 0;             // even
    size_t file_size = 0;
    // A font file the editor reads.
    bool loads() const {
        return file_size <= LARGEST_FONT_FILE && strike_width <= GEM_WIDEST_STRIKE;
    }
    // One it reads and its caption line holds: the one rule of the font
    // maker and Load Font.
    bool fits() const { return loads() && ascent + descent <= TALLEST_FONT_ROWS; }
};

GemLayout gem_layout(const GemFontSpec& spec);

// Where a glyph lies in the strike: its cell is its advance, or its ink's
// width where that is more, plus the spacing, but never narrower than the
// ink (an advance with no ink
// keeps one pixel however negative the spacing, and a glyph with neither,
// a missing control code, takes no room); the ink stands where the source
// puts it, moved only as far as keeps it inside the cell.
struct Slot {
    int width = 0;
    int ink_x = 0;   // the ink's left column inside the slot
};
Slot glyph_slot(const Glyph& glyph, int spacing);

// False when a glyph with these metrics (its ink box need not be drawn
// yet) would alone make a font larger than the editor loads. Its height is
// judged once drawn: the box before drawing may be a little taller.
bool glyph_may_fit(const Glyph& glyph, int spacing);

// The font file's bytes; the described layout must fit.
std::vector<uint8_t> build_gem_font(const GemFontSpec& spec);

// The name a font file gives the font made from it: the file's name without
// its folder and extensions ("DejaVuSans" for DejaVuSans.ttf, "ter-u20b" for
// ter-u20b.pcf.gz), cut to GEM_NAME_LENGTH characters.
std::string gem_name_from(const std::string& path);

// A stable font identifier from a face's name, never 1 (the system font's).
int gem_font_id(std::span<const char> face_name);
