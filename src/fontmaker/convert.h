// Turning a font file into a GEM bitmap font the editor loads: the glyphs
// of a range of codes at one size, checked against what the editor accepts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fontmaker/font_source.h"

constexpr int DEFAULT_FIRST_CODE = 32, DEFAULT_LAST_CODE = 126;

struct ConvertOptions {
    std::string input;
    int size = DEFAULT_SIZE;
    bool size_given = false;
    int first = DEFAULT_FIRST_CODE, last = DEFAULT_LAST_CODE;
    std::string name;   // the face name written into the font
};

struct ConvertResult {
    std::vector<uint8_t> font;   // the file's bytes; empty on error
    std::string summary;         // what was made, for the user
    std::string error;           // one line; empty on success
};

ConvertResult convert_font(const ConvertOptions& options);

// Control codes (below 32 and 127 to 159) may be missing: they get an empty
// glyph. Every other code of the range must have a glyph.
bool is_control_code(int code);
