// GEM bitmap fonts: the in-memory font image (88-byte header, character
// offset table, glyph strike), its conversion from Motorola byte order, the
// list of up to eight fonts with the current one, and the three built-in
// fonts (8x8, 8x16, 6x6) that start-up adds as fonts 0, 1 and 2.
//
// The image's three reference fields (offsets 72, 76, 84) are 32 bits wide;
// references here are 64 bits, so they are kept beside the image in Font.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/problem.h"

// Byte offsets of the header words in a font image.
namespace font_field {
constexpr int font_id = 0, point_size = 2, face_name = 4, first_char = 36, last_char = 38,
              top_distance = 40, ascent_distance = 42, half_distance = 44, descent_distance = 46,
              bottom_distance = 48, widest_char = 50, widest_cell = 52, left_offset = 54,
              right_offset = 56, thicken_width = 58, underline_height = 60, lighten_mask = 62,
              skew_mask = 64, font_flags = 66, hor_table_offset = 68, char_table_offset = 72,
              strike_offset = 76, strike_row_bytes = 80, strike_rows = 82, next_font = 84;
}
constexpr int FONT_HEADER_SIZE = 88;
constexpr int FONT_LIST_SIZE = 8;
constexpr int BUILTIN_FONT_COUNT = 3;   // fonts 0 to 2 of the list

// A font image's size is a signed 16-bit count. load_font_file takes a file
// as the image itself, so a file of at most this size.
constexpr size_t LARGEST_FONT_IMAGE = INT16_MAX;
// Font files as the editor loads them: the 88-byte header, or an 84-byte one
// without next_font, told by a top_distance of 0. The editor keeps a file's
// length + 4 bytes (room for the longer header) in that count, so larger
// files are refused.
constexpr size_t SHORT_FONT_HEADER_SIZE = 84;
constexpr size_t LARGEST_FONT_FILE =
    LARGEST_FONT_IMAGE - (FONT_HEADER_SIZE - SHORT_FONT_HEADER_SIZE);

// The `what` of the font file reader's own refusals, and how its reason
// starts for bytes that are no font image.
constexpr const char* CANNOT_LOAD_FONT_FILE = "cannot load the font";
constexpr const char* NOT_A_GEM_FONT = "not a GEM font: ";

// The one reader of GEM font files, for Load Font, caption-stamp and
// caption-font's pictures: the image a file of at most LARGEST_FONT_FILE
// bytes makes, once everything its header describes lies inside it (what
// add_font checks). A short header gains the missing field, its
// top_distance takes the ascent's value and bottom_distance the rows below
// it, worked on the words as stored, whatever their byte order. Problems:
// read_file's (what "cannot open" or "cannot read", the path, the system's
// reason or NOT_A_REGULAR_FILE, and the system's code); else what
// CANNOT_LOAD_FONT_FILE, the path, and why: the file's size beyond the
// limit, or NOT_A_GEM_FONT and what lies outside the file.
Result<std::vector<uint8_t>> read_font_image(const std::string& path);
// The same for a font file's bytes in memory (a font just made); name
// stands for them in a Problem.
Result<std::vector<uint8_t>> font_image_of(std::span<const uint8_t> file, const std::string& name);

// Little-endian header words of an image (the machine's order once prepared).
int16_t font_word(const uint8_t* image, int offset);
void set_font_word(uint8_t* image, int offset, int16_t value);

// A listed font: the image and the references the format keeps in its header.
struct Font {
    uint8_t* image = nullptr;           // header + offset table + strike, writable
    size_t size = 0;                    // bytes of the image that may be read
    const uint8_t* offsets = nullptr;   // offset table: last - first + 2 words
    const uint8_t* strike = nullptr;
    const Font* next_font = nullptr;   // the font added after this one
    bool heap_owned = false;           // came from load_font_file: remove_font frees it

    // An empty Font (no font listed yet) reads as all zeros.
    int16_t word(int offset) const { return image ? font_word(image, offset) : 0; }
    int16_t first_char() const { return word(font_field::first_char); }
    int16_t last_char() const { return word(font_field::last_char); }
    int16_t top_distance() const { return word(font_field::top_distance); }
    int16_t strike_rows() const { return word(font_field::strike_rows); }
    int16_t strike_row_bytes() const { return word(font_field::strike_row_bytes); }
    int16_t widest_char() const { return word(font_field::widest_char); }
    int16_t widest_cell() const { return word(font_field::widest_cell); }
    // Entry k of the offset table, 0 <= k <= last - first + 1.
    int16_t offset(int k) const;
    bool operator==(const Font&) const = default;
};

// Appends and prepares an image of size bytes (byte order, references).
// Returns its index, or -1 when eight fonts are listed or the image is
// malformed (nothing it describes may reach outside its size bytes).
int16_t add_font(int32_t handle, uint8_t* image, size_t size);
int16_t select_font(int32_t handle, int16_t n);
int16_t load_font_file(int32_t handle, const char* path);
int16_t remove_font(int32_t handle, int16_t n);
void font_metrics(int16_t* char_width, int16_t* char_height, int16_t* cell_width,
                  int16_t* cell_height);

// The font draw_text uses (an empty Font while none is listed).
const Font& selected_font();
int16_t font_list_count();
const Font& listed_font(int16_t n);   // 0 <= n < font_list_count()

// The built-in font images as compiled (empty for another n), and writable
// copies of all three, as the Workstation holds them.
std::span<const uint8_t> builtin_font_as_compiled(int n);   // 0: 8x8, 1: 8x16, 2: 6x6
using BuiltinFontImages = std::array<std::vector<uint8_t>, BUILTIN_FONT_COUNT>;
BuiltinFontImages builtin_fonts_as_compiled();
// The Workstation's writable copies.
uint8_t* builtin_font_image(int n);   // 0: 8x8, 1: 8x16, 2: 6x6
size_t builtin_font_size(int n);
// Puts the pristine bytes back into the three built-in images.
void restore_builtin_fonts();

// Empties the list, no current font: heap images of the list are freed and
// the built-in images put back to their pristine bytes.
void clear_font_list();
