// The font list: up to eight GEM font images with the current one, their
// preparation (Motorola byte order, references to the offset table and the
// strike) and font files read whole into memory.
#include "gfx/font.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "device/file_io.h"
#include "device/files.h"
#include "gfx/gfx_state.h"

namespace {

// Bit 2 of the flag word read big-endian, that is bit 10 read little-endian.
constexpr int MOTOROLA_FLAG = 0x0400;

int16_t read_word(const uint8_t* p, bool big_endian) {
    return static_cast<int16_t>(big_endian ? (p[0] << 8 | p[1]) : read_le16(p));
}

// Where the offset table and the strike of an image lie.
struct ImageLayout {
    bool motorola = false;
    int table_entries = 0;   // last_char - first_char + 2
};

// The layout of an image whose header describes nothing outside its size
// bytes; else a Problem whose reason says what reaches outside.
Result<ImageLayout> check_image(const uint8_t* image, size_t size) {
    const auto malformed = [](const char* why) { return Problem{"", "", why}; };
    if (image == nullptr || size < static_cast<size_t>(FONT_HEADER_SIZE))
        return malformed("it is shorter than its header");
    ImageLayout layout;
    layout.motorola = (read_word(image + font_field::font_flags, false) & MOTOROLA_FLAG) != 0;
    auto word = [&](int offset) { return read_word(image + offset, layout.motorola); };
    const int first = word(font_field::first_char), last = word(font_field::last_char);
    const long row_bytes = word(font_field::strike_row_bytes);
    const long rows = word(font_field::strike_rows);
    if (first > last) return malformed("its first character comes after its last");
    if (row_bytes <= 0 || rows <= 0) return malformed("its strike is empty");
    layout.table_entries = last - first + 2;
    const size_t table_end = FONT_HEADER_SIZE + 2 * static_cast<size_t>(layout.table_entries);
    if (table_end > size) return malformed("its offset table runs past its end");
    if (static_cast<size_t>(rows * row_bytes) > size - table_end)
        return malformed("its strike runs past its end");
    // Offsets never run backwards nor past the strike's right edge, so every
    // glyph lies inside its strike row.
    const long strike_width = row_bytes * 8;
    long previous = 0;
    for (int k = 0; k < layout.table_entries; ++k) {
        const long offset = word(FONT_HEADER_SIZE + 2 * k);
        if (offset < previous || offset > strike_width)
            return malformed("its glyphs lie outside its strike");
        previous = offset;
    }
    return layout;
}

// Why a font file of this many bytes is refused.
std::string too_large_for_a_font(uintmax_t size) {
    return std::to_string(size) + " bytes, more than a font file may have (" +
           std::to_string(LARGEST_FONT_FILE) + ")";
}

void swap_words(uint8_t* image, int offset, int count) {
    for (int i = 0; i < count; ++i) std::swap(image[offset + 2 * i], image[offset + 2 * i + 1]);
}

void swap_from_motorola(uint8_t* image, int table_entries) {
    swap_words(image, font_field::font_id, 1);
    swap_words(image, font_field::point_size, 1);
    swap_words(image, font_field::first_char, 16);   // first_char to font_flags
    swap_words(image, font_field::strike_row_bytes, 1);
    swap_words(image, font_field::strike_rows, 1);
    swap_words(image, FONT_HEADER_SIZE, table_entries);
}

// next_font of each listed font refers to the one after it.
void link_fonts() {
    for (int i = 0; i < gfx->listed_count; ++i)
        gfx->font_list[i].next_font = i + 1 < gfx->listed_count ? &gfx->font_list[i + 1] : nullptr;
}

}   // namespace

int16_t font_word(const uint8_t* image, int offset) { return read_word(image + offset, false); }

void set_font_word(uint8_t* image, int offset, int16_t value) { write_le16(image + offset, value); }

int16_t Font::offset(int k) const { return font_word(offsets, 2 * k); }

int16_t add_font(int32_t, uint8_t* image, size_t size) {
    if (gfx->listed_count >= FONT_LIST_SIZE) return -1;
    const Result<ImageLayout> layout = check_image(image, size);
    if (!layout) return -1;
    if (layout->motorola) swap_from_motorola(image, layout->table_entries);
    Font& font = gfx->font_list[gfx->listed_count];
    font = Font{};
    font.image = image;
    font.size = size;
    font.offsets = image + FONT_HEADER_SIZE;
    font.strike = font.offsets + 2 * layout->table_entries;
    ++gfx->listed_count;
    link_fonts();
    return static_cast<int16_t>(gfx->listed_count - 1);
}

int16_t select_font(int32_t, int16_t n) {
    if (n < 0 || n >= gfx->listed_count) n = 0;
    gfx->current_font_index = n;
    return n;
}

namespace {

// The image a font file's bytes make (see read_font_image); empty when the
// file is too short for a header.
std::vector<uint8_t> font_image_from_file(std::span<const uint8_t> file) {
    if (file.size() < SHORT_FONT_HEADER_SIZE) return {};
    std::vector<uint8_t> image(FONT_HEADER_SIZE, 0);
    std::copy_n(file.begin(), SHORT_FONT_HEADER_SIZE, image.begin());
    size_t header = FONT_HEADER_SIZE;
    if (font_word(image.data(), font_field::top_distance) == 0) {
        std::copy_n(file.begin() + font_field::ascent_distance, 2,
                    image.begin() + font_field::top_distance);
        set_font_word(image.data(), font_field::bottom_distance,
                      static_cast<int16_t>(font_word(image.data(), font_field::strike_rows) -
                                           font_word(image.data(), font_field::top_distance) - 1));
        header = SHORT_FONT_HEADER_SIZE;
    } else if (file.size() < FONT_HEADER_SIZE) {
        return image;
    }
    image.insert(image.end(), file.begin() + static_cast<long>(header), file.end());
    return image;
}

}   // namespace

Result<std::vector<uint8_t>> font_image_of(std::span<const uint8_t> file, const std::string& name) {
    const auto refused = [&name](std::string why) {
        return Problem{CANNOT_LOAD_FONT_FILE, name, std::move(why)};
    };
    if (file.size() > LARGEST_FONT_FILE) return refused(too_large_for_a_font(file.size()));
    std::vector<uint8_t> image = font_image_from_file(file);
    const Result<ImageLayout> layout = check_image(image.data(), image.size());
    if (!layout) return refused(NOT_A_GEM_FONT + layout.problem().why);
    return image;
}

Result<std::vector<uint8_t>> read_font_image(const std::string& path) {
    // A file too large is told with its size, and not read.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > LARGEST_FONT_FILE)
        return Problem{CANNOT_LOAD_FONT_FILE, path, too_large_for_a_font(size)};
    Result<std::vector<uint8_t>> bytes = read_file(path, LARGEST_FONT_FILE);
    if (!bytes) return std::move(bytes).problem();
    return font_image_of(*bytes, path);
}

int16_t load_font_file(int32_t handle, const char* path) {
    if (gfx->listed_count >= FONT_LIST_SIZE) return -1;
    const Result<std::vector<uint8_t>> bytes = read_file(path, LARGEST_FONT_IMAGE);
    if (!bytes || bytes->size() < static_cast<size_t>(FONT_HEADER_SIZE)) return -1;
    // The list frees what it loaded with free().
    std::unique_ptr<uint8_t, FreeMemory> block(static_cast<uint8_t*>(std::malloc(bytes->size())));
    if (!block) return -1;
    std::copy(bytes->begin(), bytes->end(), block.get());
    const int16_t n = add_font(handle, block.get(), bytes->size());
    if (n < 0) return -1;
    gfx->font_list[n].heap_owned = true;
    block.release();
    return n;
}

int16_t remove_font(int32_t handle, int16_t n) {
    if (n < BUILTIN_FONT_COUNT || n >= gfx->listed_count) return 0;
    if (gfx->font_list[n].heap_owned) std::free(gfx->font_list[n].image);
    for (int i = n; i + 1 < gfx->listed_count; ++i) gfx->font_list[i] = gfx->font_list[i + 1];
    --gfx->listed_count;
    gfx->font_list[gfx->listed_count] = Font{};
    link_fonts();
    if (n <= gfx->current_font_index)
        select_font(handle, static_cast<int16_t>(gfx->current_font_index == BUILTIN_FONT_COUNT
                                                     ? 0
                                                     : gfx->current_font_index - 1));
    return gfx->listed_count;
}

void font_metrics(int16_t* char_width, int16_t* char_height, int16_t* cell_width,
                  int16_t* cell_height) {
    const Font& font = selected_font();
    const bool listed = font.image != nullptr;
    *char_width = listed ? font.widest_char() : 0;
    *char_height = listed ? font.strike_rows() : 0;
    *cell_width = listed ? font.widest_cell() : 0;
    *cell_height = listed ? font.strike_rows() : 0;
}

const Font& selected_font() {
    // select_font and remove_font keep the index on a listed font (0 while
    // none is).
    assert(gfx->current_font_index >= 0 &&
           gfx->current_font_index < std::max<int16_t>(gfx->listed_count, 1) &&
           "the current font is not a listed one");
    return gfx->font_list[gfx->current_font_index];
}

int16_t font_list_count() { return gfx->listed_count; }

const Font& listed_font(int16_t n) {
    return gfx->font_list[n >= 0 && n < gfx->listed_count ? n : 0];
}

void clear_font_list() {
    for (int i = 0; i < gfx->listed_count; ++i)
        if (gfx->font_list[i].heap_owned) std::free(gfx->font_list[i].image);
    gfx->font_list.fill(Font{});
    gfx->listed_count = 0;
    gfx->current_font_index = 0;
    restore_builtin_fonts();
}
