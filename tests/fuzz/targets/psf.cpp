// PSF console fonts: the font maker's reader, and for what it accepts the
// whole conversion to a GEM font, which the editor's font list must take and
// draw (the font maker promises fonts the editor loads).
//
// Input: the PSF file itself.
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fontmaker/convert.h"
#include "fontmaker/psf.h"
#include "fuzz_support.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"

namespace {

void check_font(const PsfFont& font) {
    FUZZ_CHECK(font.version == 1 || font.version == 2);
    FUZZ_CHECK(font.width > 0 && font.width <= PSF_LARGEST_SIDE);
    FUZZ_CHECK(font.height > 0 && font.height <= PSF_LARGEST_SIDE);
    FUZZ_CHECK(font.glyph_count > 0 && font.row_bytes == (font.width + 7) / 8);
    FUZZ_CHECK(font.bitmaps.size() == static_cast<size_t>(font.glyph_count) *
                                          static_cast<size_t>(font.height * font.row_bytes));
    for (int g : font.glyph_of_code) FUZZ_CHECK(g >= -1 && g < font.glyph_count);
    const int last = font.glyph_count - 1;
    font.ink(0, 0, 0);
    font.ink(last, font.width - 1, font.height - 1);
}

void draw_made_font(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> image(new uint8_t[bytes.size()]);
    std::memcpy(image.get(), bytes.data(), bytes.size());
    const int16_t n = add_font(gfx->current_handle, image.get(), bytes.size());
    FUZZ_CHECK(n >= 0);
    select_font(gfx->current_handle, n);
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (int effects : {0, 31}) {
        set_text_effects(gfx->current_handle, effects);
        draw_text(gfx->current_handle, 0, 40, all.c_str());
    }
    set_text_effects(gfx->current_handle, 0);
    clear_font_list();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const Result<PsfFont> result = read_psf(bytes);
    if (!result) return 0;
    FUZZ_CHECK(is_psf(bytes));
    check_font(*result);

    fuzz_begin();
    MemoryFile file(bytes);
    ConvertOptions options;
    options.input = file.path();
    const Result<MadeFont> made = convert_font(options);
    if (made) draw_made_font(made->font);
    return 0;
}
