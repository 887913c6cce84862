// The fonts the font maker reads: anything FreeType opens (TrueType,
// OpenType, BDF, PCF, Windows FON/FNT), rendered in one bit per pixel, and
// PSF console fonts through the project's own reader. Files may be gzip'd.
// A file may hold several faces (a .ttc collection, a .fon file); each is
// opened by its index.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/problem.h"
#include "fontmaker/font_sizes.h"
#include "fontmaker/gem_font.h"
#include "fontmaker/psf.h"

// Unpacked input beyond this is refused, so a small gzip file cannot make
// the font maker swallow the machine's memory.
constexpr size_t LARGEST_INPUT = 64u << 20;
// gzip'd fonts unpack to a few times their size (the X11 fonts to at most
// 5 times); more than GZIP_MOST_EXPANSION times and more than
// GZIP_ALWAYS_UNPACKED bytes is no font, and reading it would cost time and
// memory for nothing.
constexpr size_t GZIP_MOST_EXPANSION = 32;
constexpr size_t GZIP_ALWAYS_UNPACKED = 4u << 20;
// A bitmap face serves a requested size from its nearest strike only when
// that strike is at most this many pixels off.
constexpr int STRIKE_TOLERANCE = 2;
// The faces of one file that are looked at for their strikes and listed; a
// face past them is still opened when asked for by its index.
constexpr int MOST_FACES_LOOKED_AT = 64;

enum class SourceKind { outline, bitmap, console };

// How an outline face is fitted to the pixel grid before it is rendered in
// one bit per pixel: by_size chooses among the others by the size (see
// hinting_for_size); font uses the face's own hinting (its bytecode, or its
// format's hints), auto FreeType's auto-hinter for monochrome output, light
// the auto-hinter's vertical-only mode, none no fitting at all.
enum class Hinting { by_size, auto_hinter, font, light, none };

// The hinting that reads best at a size, as measured on the DejaVu faces
// (tools/font_report): see the man page. A fixed-width face keeps its pitch.
Hinting hinting_for_size(int pixels, bool fixed_width = false);
// The option's words: "auto", "font", "light", "none".
const char* hinting_name(Hinting hinting);
bool parse_hinting(const std::string& word, Hinting& hinting);
// FreeType's load flags for a hinting (FT_Int32), rendering in one bit per pixel.
int32_t freetype_load_flags(Hinting hinting);

// FreeType's library and face with the file's bytes the face reads from,
// released together.
struct FreeTypeHandles;

// A Latin-1 code's character in the face's own character codes.
constexpr uint32_t NO_CHARACTER = UINT32_MAX;
constexpr int LATIN1_CODES = 256;

struct FontSource {
    SourceKind kind = SourceKind::outline;
    std::string family;      // family and style: what the font id is made from
    std::string file_name;   // for messages
    int face_index = 0, face_count = 1;
    std::shared_ptr<FreeTypeHandles> freetype;
    std::shared_ptr<const std::vector<uint8_t>> bytes;   // the unpacked file, shared by its faces
    PsfFont psf;
    int psf_ascent = 0;   // rows of a console glyph above its baseline
    // The face's character code of every Latin-1 code, NO_CHARACTER where it
    // has none. `encoding` names how the codes were found ("Unicode",
    // "ISO8859-5", "symbol"); `unmapped` says why the face's characters
    // cannot be taken as Latin-1 at all (then every code is NO_CHARACTER).
    std::array<uint32_t, LATIN1_CODES> char_codes{};
    std::string encoding;
    std::string unmapped;
    // What the codes the map leaves out are, for the message that names one.
    std::string map_note;

    int pixels = 0;                          // the size set: pixels per em, or the strike's height
    Hinting hinting = Hinting::font;         // resolved for the size set
    int cell_ascent = 0, cell_descent = 0;   // a bitmap face's designed cell
};

// The `what` of a font file's Problems: one that cannot be opened as a font
// (beside the file module's own "cannot open" and "cannot read"), and one
// that no font can be made from at the size, range and options asked for.
constexpr const char* CANNOT_OPEN_FONT = "cannot open";
constexpr const char* CANNOT_MAKE_FONT = "cannot make a font from";

// Opens face `face_index` of a font file, unpacking the file when it is
// gzip'd. Problems: the file module's, or CANNOT_OPEN_FONT with the file's
// name and why it is no font (damaged, gzip data that unpacks to too much,
// a face index past the file's faces, which says how many it has).
Result<FontSource> open_font_source(const std::string& path, int face_index = 0);
// Another face of the file a source was opened from, without reading it again.
Result<FontSource> open_other_face(const FontSource& source, int face_index);

// The sizes a bitmap face or console font has (pixel heights); empty for
// outline faces.
std::vector<int> source_strikes(const FontSource& source);
// How far the strike nearest to `pixels` is from it (0 for outline faces):
// the nearer of its height and its pixels per em.
int strike_distance(const FontSource& source, int pixels);

// Sets the size glyphs are made at and the hinting (by_size resolved).
// Outline faces: `pixels` per em. Bitmap faces and console fonts: the
// nearest strike, which must lie within STRIKE_TOLERANCE when `asked` (the
// user named the size). Problem: CANNOT_MAKE_FONT, the file's name, and why
// there is no such size.
Result<void> set_source_size(FontSource& source, int pixels, bool asked,
                             Hinting hinting = Hinting::by_size);

// The glyph of a Latin-1 code at the size set, its ink trimmed to the
// pixels that are set; `present` false when the font has none; `too_large`
// when its box alone would make a font larger than the editor loads (it is
// then neither rendered nor copied); `blank` when it came out without a
// pixel although the face draws ink for it.
struct SourceGlyph {
    bool present = false;
    bool too_large = false;
    bool blank = false;
    Glyph glyph;
};
// Problem (CANNOT_MAKE_FONT, the file's name) when the font has the glyph
// but cannot draw it.
Result<SourceGlyph> render_glyph(FontSource& source, int code);

// The heights of 'H', 'x' and 'p' at the size set, measured on their ink.
ReferenceHeights reference_heights(FontSource& source);

// The GEM point size of the size set (pixels at 72 dots per inch).
int source_point_size(const FontSource& source);

// A face as --list shows it: its name, kind, sizes and characters.
std::string describe_face(FontSource& source);
