// A GEM bitmap font from glyphs: every glyph gets a slot in the strike as
// wide as its advance (or its ink, where that is wider), the cell is as tall
// as the tallest ink above and below the baseline, and the header says so.
#include "fontmaker/gem_font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "device/files.h"
#include "gfx/font.h"

namespace {

// Header values GEM's own fonts carry.
constexpr int LIGHTEN_MASK = 0x5555, SKEW_MASK = 0x5555;
constexpr int MONOSPACED_FLAG = 0x08;
// Bold thickening and underline: one pixel for every 16 rows of the cell.
constexpr int ROWS_PER_EFFECT_PIXEL = 16;
// The editor takes a top_distance of 0 for a file with the short header, so
// the baseline is never the cell's top row.
constexpr int LEAST_ASCENT = 2;
// A strike of no pixels still has a row of one word.
constexpr int STRIKE_WORD_BYTES = 2;

void put_word(std::vector<uint8_t>& image, size_t at, int value) {
    set_font_word(image.data(), static_cast<int>(at), static_cast<int16_t>(value));
}

// Layout numbers from the glyphs' widths and their reach above and below
// the baseline, in 64 bits: a damaged face's metrics may be far beyond any
// font, and the numbers only say that it does not fit.
GemLayout layout_of(int64_t strike_width, int64_t ascent, int64_t descent, size_t glyph_count) {
    GemLayout layout;
    const int64_t largest = GEM_WIDEST_STRIKE + 1;
    layout.ascent = static_cast<int>(std::min(ascent, largest));
    layout.descent = static_cast<int>(std::min(descent, largest));
    layout.strike_width = static_cast<int>(std::min(strike_width, largest));
    const int64_t words = (std::min(strike_width, largest) + 15) / 16;
    layout.row_bytes =
        static_cast<int>(std::max<int64_t>(words * STRIKE_WORD_BYTES, STRIKE_WORD_BYTES));
    const auto rows = static_cast<size_t>(layout.ascent + layout.descent);
    layout.file_size =
        FONT_HEADER_SIZE + 2 * (glyph_count + 1) + rows * static_cast<size_t>(layout.row_bytes);
    return layout;
}

}   // namespace

Slot glyph_slot(const Glyph& glyph, int spacing) {
    if (!glyph.inked()) {
        if (glyph.advance <= 0) return {0, 0};
        const int64_t cell = static_cast<int64_t>(glyph.advance) + spacing;
        return {static_cast<int>(std::clamp<int64_t>(cell, 1, GEM_WIDEST_STRIKE + 1)), 0};
    }
    // The ink's place in the cell without spacing, which then comes after it.
    const int64_t base =
        std::min<int64_t>(std::max(glyph.advance, glyph.width), GEM_WIDEST_STRIKE + 1);
    const int ink_x = std::clamp(glyph.left, 0, std::max(0, static_cast<int>(base) - glyph.width));
    const auto width = static_cast<int>(
        std::max<int64_t>(glyph.width, std::min<int64_t>(base + spacing, GEM_WIDEST_STRIKE + 1)));
    return {width, std::min(ink_x, width - glyph.width)};
}

bool glyph_may_fit(const Glyph& glyph, int spacing) {
    const int64_t top = glyph.inked() ? glyph.top : 0;
    const int64_t below = glyph.inked() ? static_cast<int64_t>(glyph.height) - glyph.top : 0;
    return layout_of(glyph_slot(glyph, spacing).width, std::max<int64_t>(top, LEAST_ASCENT),
                     std::max<int64_t>(below, 0), 1)
        .loads();
}

GemLayout gem_layout(const GemFontSpec& spec) {
    int64_t ascent = std::max(spec.cell_ascent, LEAST_ASCENT);
    int64_t descent = std::max(spec.cell_descent, 0);
    int64_t strike_width = 0;
    for (const Glyph& glyph : spec.glyphs) {
        strike_width += glyph_slot(glyph, spec.spacing).width;
        if (!glyph.inked()) continue;
        ascent = std::max<int64_t>(ascent, glyph.top);
        descent = std::max<int64_t>(descent, static_cast<int64_t>(glyph.height) - glyph.top);
    }
    return layout_of(strike_width, ascent, descent, spec.glyphs.size());
}

std::vector<uint8_t> build_gem_font(const GemFontSpec& spec) {
    const GemLayout layout = gem_layout(spec);
    const int rows = layout.ascent + layout.descent;
    const size_t table_entries = spec.glyphs.size() + 1;
    const size_t strike_at = FONT_HEADER_SIZE + 2 * table_entries;
    std::vector<uint8_t> image(layout.file_size, 0);

    // Offset table and strike.
    int x = 0, widest = 0;
    // Monospaced: every glyph that takes room takes the same.
    int one_width = 0;
    bool monospaced = true;
    for (size_t k = 0; k < spec.glyphs.size(); ++k) {
        const Glyph& glyph = spec.glyphs[k];
        const Slot slot = glyph_slot(glyph, spec.spacing);
        put_word(image, FONT_HEADER_SIZE + 2 * k, x);
        if (slot.width > 0) {
            if (one_width > 0 && slot.width != one_width) monospaced = false;
            one_width = slot.width;
        }
        widest = std::max(widest, slot.width);
        const int first_row = layout.ascent - glyph.top;
        for (int r = 0; r < glyph.height && glyph.inked(); ++r)
            for (int c = 0; c < glyph.width; ++c) {
                if (!glyph.ink[static_cast<size_t>(r * glyph.width + c)]) continue;
                const int px = x + slot.ink_x + c;
                const size_t at =
                    strike_at +
                    static_cast<size_t>(first_row + r) * static_cast<size_t>(layout.row_bytes) +
                    static_cast<size_t>(px >> 3);
                image[at] = static_cast<uint8_t>(image[at] | (0x80 >> (px & 7)));
            }
        x += slot.width;
    }
    put_word(image, FONT_HEADER_SIZE + 2 * spec.glyphs.size(), x);

    // Header. Line distances count rows from the baseline row, the lowest
    // row of letters without descenders.
    const int top = layout.ascent - 1, bottom = layout.descent;
    const auto& refs = spec.references;
    const int ascent = refs.capital > 0 ? refs.capital - 1 : top;
    const int half = refs.small > 0 ? refs.small - 1 : 2 * ascent / 3;
    const int descent = refs.descender > 0 ? refs.descender : bottom;
    const int effect = std::max(1, rows / ROWS_PER_EFFECT_PIXEL);
    const size_t name_length = std::min(spec.name.size(), GEM_NAME_LENGTH);
    using namespace font_field;
    put_word(image, font_id, spec.font_id);
    put_word(image, point_size, spec.point_size);
    std::memcpy(image.data() + face_name, spec.name.data(), name_length);
    put_word(image, first_char, spec.first);
    put_word(image, last_char, spec.first + static_cast<int>(spec.glyphs.size()) - 1);
    put_word(image, top_distance, top);
    put_word(image, ascent_distance, ascent);
    put_word(image, half_distance, half);
    put_word(image, descent_distance, descent);
    put_word(image, bottom_distance, bottom);
    put_word(image, widest_char, widest);
    put_word(image, widest_cell, widest);
    // How far an italic line leans out left at the bottom and right at the top.
    put_word(image, left_offset, (bottom + 1) / 2);
    put_word(image, right_offset, (top + 1) / 2);
    put_word(image, thicken_width, effect);
    put_word(image, underline_height, effect);
    put_word(image, lighten_mask, LIGHTEN_MASK);
    put_word(image, skew_mask, SKEW_MASK);
    put_word(image, font_flags, monospaced && one_width > 0 ? MONOSPACED_FLAG : 0);
    write_le32(image.data() + char_table_offset, FONT_HEADER_SIZE);
    write_le32(image.data() + strike_offset, static_cast<uint32_t>(strike_at));
    put_word(image, strike_row_bytes, layout.row_bytes);
    put_word(image, strike_rows, rows);
    return image;
}

std::string gem_name_from(const std::string& path) {
    std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.extension() == ".gz") name.replace_extension();
    return name.stem().string().substr(0, GEM_NAME_LENGTH);
}

int gem_font_id(std::span<const char> face_name) {
    // FNV-1a, folded into 2 .. 32767.
    uint32_t hash = 2166136261u;
    for (char c : face_name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return 2 + static_cast<int>(hash % 32766u);
}
