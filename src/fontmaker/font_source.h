// The fonts the font maker reads: anything FreeType opens (TrueType,
// OpenType, BDF, PCF, Windows FON/FNT), rendered in one bit per pixel, and
// PSF console fonts through the project's own reader. Files may be gzip'd.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontmaker/gem_font.h"
#include "fontmaker/psf.h"

// Unpacked input beyond this is refused, so a small gzip file cannot make
// the font maker swallow the machine's memory.
constexpr size_t LARGEST_INPUT = 64u << 20;
// Sizes in pixels per em that --size takes.
constexpr int SMALLEST_SIZE = 4, LARGEST_SIZE = 255;
// A bitmap face serves a requested size from its nearest strike only when
// that strike is at most this many pixels off.
constexpr int STRIKE_TOLERANCE = 2;
// The size asked for when none is given.
constexpr int DEFAULT_SIZE = 16;

enum class SourceKind { outline, bitmap, console };

// FreeType's library and face with the file's bytes the face reads from,
// released together.
struct FreeTypeHandles;

struct FontSource {
    SourceKind kind = SourceKind::outline;
    std::string family;       // family and style: what the font id is made from
    std::string file_name;    // for messages
    std::shared_ptr<FreeTypeHandles> freetype;
    PsfFont psf;
    int psf_ascent = 0;       // rows of a console glyph above its baseline
    int pixels = 0;           // the size set: pixels per em, or the strike's height
    int cell_ascent = 0, cell_descent = 0;   // a bitmap face's designed cell
};

struct SourceResult {
    FontSource source;
    std::string error;   // empty when the font was opened
};

// Opens a font file, unpacking it when it is gzip'd.
SourceResult open_font_source(const std::string& path);

// The sizes a bitmap face or console font has (pixel heights); empty for
// outline faces.
std::vector<int> source_strikes(const FontSource& source);

// Sets the size glyphs are made at. Outline faces: `pixels` per em. Bitmap
// faces and console fonts: the nearest strike, which must lie within
// STRIKE_TOLERANCE when `asked` (the user named the size). Returns an
// error message, empty on success.
std::string set_source_size(FontSource& source, int pixels, bool asked);

// The glyph of a Latin-1 code at the size set; `present` false when the
// font has none. `error` is set when the font has one but cannot draw it.
struct GlyphResult {
    bool present = false;
    Glyph glyph;
    std::string error;
};
GlyphResult render_glyph(FontSource& source, int code);

// The heights of 'H', 'x' and 'p' at the size set, measured on their ink.
ReferenceHeights reference_heights(FontSource& source);

// The GEM point size of the size set (pixels at 72 dots per inch).
int source_point_size(const FontSource& source);
