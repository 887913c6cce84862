// The three built-in fonts: GEM font images built at compile time from the
// glyph art in glyph_data.h; the Workstation holds writable copies of them
// (GfxState::builtin_fonts), which clearing the font list puts back.
#include <algorithm>
#include <array>
#include <cstring>

#include "gfx/font.h"
#include "gfx/gfx_state.h"
#include "gfx/glyph_data.h"
#include "device/files.h"

namespace {

// Field order follows the image header: build_image writes each field at its font_field offset.
// The face name is copied byte by byte, and the rest of its field stays zero.
struct BuiltinHeader {
    const char* face_name;
    int16_t font_id, point_size, first_char, last_char, top_distance, ascent_distance,
        half_distance, descent_distance, bottom_distance, widest_char, widest_cell, left_offset,
        right_offset, thicken_width, underline_height;
    uint16_t lighten_mask, skew_mask;
    int16_t font_flags;
    int32_t hor_table_offset, char_table_offset, strike_offset;
    int16_t strike_row_bytes, strike_rows;
};

// clang-format off
//                  face name            id  pt first last top asc half desc bot wch wcell lft rgt thk ul lighten skew    flags hor chr strike rowb rows
constexpr BuiltinHeader header_8x8  = {"8x8 system font",  1,  9, 0, 255,  6,  6,  4,  1,  1,  8,  8,  1,  3,  1,  1, 0x5555, 0x5555, 9, 88, 88, 602, 256,  8};
constexpr BuiltinHeader header_8x16 = {"8x16 system font", 1, 10, 0, 255, 13, 11,  8,  2,  2,  8,  8,  1,  7,  1,  1, 0x5555, 0x5555, 8, 88, 88, 602, 256, 16};
constexpr BuiltinHeader header_6x6  = {"6x6 system font",  1,  8, 0, 255,  4,  4,  3,  1,  1,  6,  6,  0,  3,  1,  1, 0x5555, 0xAAAA, 8, 88, 88, 602, 192,  6};
// clang-format on

constexpr int GLYPH_COUNT = 256;
// The header is followed by 257 16-bit offsets. The extra one marks the end of glyph 255, so each
// glyph's width is the next offset minus its own. Example: 88 + 2 * 257 = 602.
constexpr int STRIKE_START = FONT_HEADER_SIZE + 2 * (GLYPH_COUNT + 1);
static_assert(STRIKE_START == 602, "header and offset table of 257 entries");

// One byte per pixel row of each glyph, leftmost pixel in bit 7. A 6-wide glyph only has bits 7 to
// 2 read.
template <size_t Rows>
using GlyphArt = std::array<std::array<uint8_t, Rows>, GLYPH_COUNT>;

// Header (Intel order), offset table k * cell_width, and the strike with
// glyph k at x = k * cell_width.
template <size_t Rows, int CellWidth>
constexpr auto build_image(const BuiltinHeader& h, const GlyphArt<Rows>& glyphs) {
    // All 256 glyphs lie side by side in one strike row: 256 * 8 / 8 = 256 bytes, or 256 * 6 / 8 =
    // 192.
    constexpr size_t row_bytes = GLYPH_COUNT * CellWidth / 8;
    // Value-initialised, so every byte not written below is zero. The 8x8 image is 602 + 8 * 256 =
    // 2650 bytes.
    std::array<uint8_t, STRIKE_START + Rows * row_bytes> image{};
    auto put16 = [&image](int at, int value) { write_le16(image.data() + at, value); };
    auto put32 = [&image](int at, int32_t value) {
        write_le32(image.data() + at, static_cast<uint32_t>(value));
    };
    using namespace font_field;
    put16(font_id, h.font_id);
    put16(point_size, h.point_size);
    for (int i = 0; h.face_name[i] != '\0'; ++i)
        image[face_name + i] = static_cast<uint8_t>(h.face_name[i]);
    const int16_t words[] = {h.first_char,
                             h.last_char,
                             h.top_distance,
                             h.ascent_distance,
                             h.half_distance,
                             h.descent_distance,
                             h.bottom_distance,
                             h.widest_char,
                             h.widest_cell,
                             h.left_offset,
                             h.right_offset,
                             h.thicken_width,
                             h.underline_height,
                             static_cast<int16_t>(h.lighten_mask),
                             static_cast<int16_t>(h.skew_mask),
                             h.font_flags};
    // 16 is the number of entries in words.
    for (int i = 0; i < 16; ++i) put16(first_char + 2 * i, words[i]);
    // The offsets are 32-bit fields in the header; the strike's row width and row count are
    // 16-bit.
    put32(hor_table_offset, h.hor_table_offset);
    put32(char_table_offset, h.char_table_offset);
    put32(strike_offset, h.strike_offset);
    put16(strike_row_bytes, h.strike_row_bytes);
    put16(strike_rows, h.strike_rows);
    // k runs to 256 inclusive. The last entry is the strike's width in pixels: 2048 for the 8-wide
    // fonts, 1536 for 6x6.
    for (int k = 0; k <= GLYPH_COUNT; ++k) put16(FONT_HEADER_SIZE + 2 * k, k * CellWidth);
    // Art bit c of a glyph lands at strike x = code * CellWidth + c. Example: 6x6 code 3, column 2
    // gives x = 20, so it lands in byte 2 under mask 0x80 >> 4 = 0x08.
    for (int code = 0; code < GLYPH_COUNT; ++code)
        for (size_t r = 0; r < Rows; ++r)
            for (int c = 0; c < CellWidth; ++c)
                if (glyphs[code][r] & (0x80 >> c)) {
                    const int x = code * CellWidth + c;
                    image[STRIKE_START + r * row_bytes + x / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
                }
    return image;
}

// All three images are computed at compile time and never change. They are the source that
// restore_builtin_fonts copies back from.
constexpr auto pristine_8x8 = build_image<8, 8>(header_8x8, glyphs_8x8);
constexpr auto pristine_8x16 = build_image<16, 8>(header_8x16, glyphs_8x16);
constexpr auto pristine_6x6 = build_image<6, 6>(header_6x6, glyphs_6x6);
// Each size is 602 plus rows times row bytes: 8 * 256, 16 * 256, 6 * 192.
static_assert(pristine_8x8.size() == 602 + 2048);
static_assert(pristine_8x16.size() == 602 + 4096);
static_assert(pristine_6x6.size() == 602 + 1152);

}   // namespace

// Index 0 is 8x8, 1 is 8x16, 2 is 6x6. Any other n gives an empty span.
std::span<const uint8_t> builtin_font_as_compiled(int n) {
    switch (n) {
    case 0: return pristine_8x8;
    case 1: return pristine_8x16;
    case 2: return pristine_6x6;
    default: return {};
    }
}

// Each compiled image goes into its own vector, sized exactly to the image; restore_builtin_fonts
// relies on that size.
BuiltinFontImages builtin_fonts_as_compiled() {
    BuiltinFontImages images;
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n) {
        const std::span<const uint8_t> compiled = builtin_font_as_compiled(n);
        images[n].assign(compiled.begin(), compiled.end());
    }
    return images;
}

// Points into gfx's writable copy, not the compiled one. It is null for n outside 0 to
// BUILTIN_FONT_COUNT - 1.
uint8_t* builtin_font_image(int n) {
    return n >= 0 && n < BUILTIN_FONT_COUNT ? gfx->builtin_fonts[n].data() : nullptr;
}

// Returns 0 for the same out-of-range n that gives builtin_font_image null.
size_t builtin_font_size(int n) {
    return n >= 0 && n < BUILTIN_FONT_COUNT ? gfx->builtin_fonts[n].size() : 0;
}

// In place: listed fonts may point into the images.
void restore_builtin_fonts() {
    // The copy overwrites each vector's bytes without resizing it. It relies on each vector still
    // being the compiled image's size.
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n) {
        const std::span<const uint8_t> compiled = builtin_font_as_compiled(n);
        std::copy(compiled.begin(), compiled.end(), gfx->builtin_fonts[n].begin());
    }
}
