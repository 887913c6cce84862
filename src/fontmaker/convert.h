// Turning a font file into a GEM bitmap font the editor loads: the glyphs
// of a range of codes at one size, checked against what the editor accepts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fontmaker/font_source.h"

constexpr int DEFAULT_FIRST_CODE = 32, DEFAULT_LAST_CODE = 126;
// No face asked for: the first, or for a bitmap font the face whose strike
// is nearest to the size.
constexpr int ANY_FACE = -1;

struct ConvertOptions {
    std::string input;
    int size = DEFAULT_SIZE;
    bool size_given = false;
    int first = DEFAULT_FIRST_CODE, last = DEFAULT_LAST_CODE;
    std::string name;   // the face name written into the font
    int face = ANY_FACE;
    Hinting hinting = Hinting::by_size;
    int spacing = 0;   // pixels added after every glyph
};

// A font made: the file's bytes, what was made for the user, the size it
// was made at, and lines for standard error that did not stop it being
// made (glyphs that came out blank although the face draws them).
struct MadeFont {
    std::vector<uint8_t> font;
    std::string summary;
    int pixels = 0;
    std::vector<std::string> warnings;
};

// Why a font was not made, for a caller that words its own messages: the
// size set once the face was sized, the first printable code of the range
// the face lacks (-1 for none), and for a font too large, the sizes and
// ranges that fit (0 for none).
struct ConvertRefusal {
    int pixels = 0;
    int missing_code = -1;
    bool too_large = false;
    int size_that_fits = 0, last_code_that_fits = 0;
};

// Makes the font; a Problem says why not (open_font_source's, or
// CANNOT_MAKE_FONT with the file's name and a reason the font maker's user
// can act on), and fills `refusal` where given.
Result<MadeFont> convert_font(const ConvertOptions& options, ConvertRefusal* refusal = nullptr);

// Every face of a font file, one line each (describe_face); a Problem when
// the file cannot be opened as a font.
Result<std::vector<std::string>> list_faces(const std::string& path);

// The sizes a font file can be made at: any size from SMALLEST_SIZE to
// LARGEST_SIZE for an outline face, else the strikes of all its faces in
// increasing order; a Problem when it is not a font file the font maker reads.
struct FileSizes {
    bool outline = false;
    std::vector<int> strikes;
};
Result<FileSizes> font_file_sizes(const std::string& path);

// Control codes (below 32 and 127 to 159) may be missing: they get an empty
// glyph. Every other code of the range must have a glyph.
bool is_control_code(int code);
