// A GEM bitmap font from glyphs: every glyph gets a slot in the strike wide
// enough for its advance and its ink, the cell is as tall as the tallest
// ink above and below the baseline, and the header says so.
#include "fontmaker/gem_font.h"

#include <algorithm>
#include <cstring>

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

// The strike slot of a glyph: from the pen or the ink's left edge, whichever
// is further left, to the advance or the ink's right edge.
struct Slot {
    int width = 0;
    int ink_x = 0;   // the ink's left column inside the slot
};

Slot slot_of(const Glyph& glyph) {
    if (!glyph.inked()) return {std::max(glyph.advance, 0), 0};
    const int left = std::min(0, glyph.left);
    const int right = std::max(glyph.advance, glyph.left + glyph.width);
    return {right - left, glyph.left - left};
}

void put_word(std::vector<uint8_t>& image, size_t at, int value) {
    set_font_word(image.data(), static_cast<int>(at), static_cast<int16_t>(value));
}

void put_long(std::vector<uint8_t>& image, size_t at, size_t value) {
    for (size_t i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

GemLayout gem_layout(const GemFontSpec& spec) {
    GemLayout layout;
    layout.ascent = std::max(spec.cell_ascent, LEAST_ASCENT);
    layout.descent = std::max(spec.cell_descent, 0);
    long strike_width = 0;
    for (const Glyph& glyph : spec.glyphs) {
        strike_width += slot_of(glyph).width;
        if (!glyph.inked()) continue;
        layout.ascent = std::max(layout.ascent, glyph.top);
        layout.descent = std::max(layout.descent, glyph.height - glyph.top);
    }
    layout.strike_width = static_cast<int>(std::min<long>(strike_width, GEM_WIDEST_STRIKE + 1));
    const long words = (strike_width + 15) / 16;
    layout.row_bytes = static_cast<int>(std::max<long>(words * STRIKE_WORD_BYTES, STRIKE_WORD_BYTES));
    const size_t rows = static_cast<size_t>(layout.ascent + layout.descent);
    layout.file_size = FONT_HEADER_SIZE + 2 * (spec.glyphs.size() + 1) +
                       rows * static_cast<size_t>(layout.row_bytes);
    return layout;
}

std::vector<uint8_t> build_gem_font(const GemFontSpec& spec) {
    const GemLayout layout = gem_layout(spec);
    const int rows = layout.ascent + layout.descent;
    const size_t table_entries = spec.glyphs.size() + 1;
    const size_t strike_at = FONT_HEADER_SIZE + 2 * table_entries;
    std::vector<uint8_t> image(layout.file_size, 0);

    // Offset table and strike.
    int x = 0, widest = 0;
    bool monospaced = true;
    for (size_t k = 0; k < spec.glyphs.size(); ++k) {
        const Glyph& glyph = spec.glyphs[k];
        const Slot slot = slot_of(glyph);
        put_word(image, FONT_HEADER_SIZE + 2 * k, x);
        if (k > 0 && slot.width != widest) monospaced = false;
        widest = std::max(widest, slot.width);
        const int first_row = layout.ascent - glyph.top;
        for (int r = 0; r < glyph.height && glyph.inked(); ++r)
            for (int c = 0; c < glyph.width; ++c) {
                if (!glyph.ink[static_cast<size_t>(r * glyph.width + c)]) continue;
                const int px = x + slot.ink_x + c;
                const size_t at = strike_at +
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
    put_word(image, font_flags, monospaced && !spec.glyphs.empty() ? MONOSPACED_FLAG : 0);
    put_long(image, char_table_offset, FONT_HEADER_SIZE);
    put_long(image, strike_offset, strike_at);
    put_word(image, strike_row_bytes, layout.row_bytes);
    put_word(image, strike_rows, rows);
    return image;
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
