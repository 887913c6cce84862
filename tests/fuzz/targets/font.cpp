// GEM font images, as the font list takes them from memory and from a file
// and as the editor's Load Font reads them, then every font they accept
// drawn and measured: each text effect alone and all together, every
// character code, at the screen's corners, half off its edges and inside a
// small clip; in the editor also as the caption font, typed and measured.
//
// Input: the font file itself (so that font files are seeds as they are).
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/caption_line.h"
#include "app/panels.h"
#include "fuzz_app.h"
#include "fuzz_support.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "gfx/text.h"

namespace {

std::string every_character() {
    std::string s;
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

void draw_everywhere(const std::string& text) {
    const int16_t w = gfx->screen_width, h = gfx->screen_height;
    const std::array<std::array<int32_t, 2>, 4> places{
        {{-40, 8}, {w - 20, h - 2}, {w / 2, 0}, {-9000, h + 30}}};
    for (const auto& p : places) draw_text(gfx->current_handle, p[0], p[1], text.c_str());
    const Corners small{50, 60, 90, 70};
    set_clip(gfx->current_handle, 1, &small);
    draw_text(gfx->current_handle, 40, 66, text.c_str());
    set_clip(gfx->current_handle, 0, nullptr);
}

void exercise(int16_t n) {
    FUZZ_CHECK(n >= 0 && n < font_list_count());
    select_font(gfx->current_handle, n);
    int16_t char_width, char_height, cell_width, cell_height;
    font_metrics(&char_width, &char_height, &cell_width, &cell_height);
    static const std::string all = every_character();
    for (int effects :
         {0, EFFECT_BOLD, EFFECT_LIGHT, EFFECT_ITALIC, EFFECT_UNDERLINE, EFFECT_WIDE, 31}) {
        set_text_effects(gfx->current_handle, effects);
        draw_everywhere(all);
    }
    set_text_effects(gfx->current_handle, 0);
    draw_text(gfx->current_handle, 0, 20, "");
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<Editor> owner = fuzz_begin_editor();
    Editor& editor = *owner;
    // Exactly the input's size, so that a read past the image is seen.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
    if (size) std::memcpy(image.get(), data, size);
    const int16_t n = add_font(gfx->current_handle, image.get(), size);
    if (n >= 0) {
        exercise(n);
        // The editor keeps its own count of the listed fonts.
        FUZZ_CHECK(remove_font(gfx->current_handle, n) == BUILTIN_FONT_COUNT);
    }

    // The font list's own loader takes what it takes from memory.
    MemoryFile file({data, size});
    const int16_t loaded = load_font_file(gfx->current_handle, file.path());
    if (loaded >= 0) {
        FUZZ_CHECK(n >= 0);
        const int16_t listed = font_list_count();
        FUZZ_CHECK(remove_font(gfx->current_handle, loaded) == listed - 1);
    }

    const Result<int16_t> added = add_font_file(editor, file.path());
    const int16_t chosen = added ? *added : int16_t{-1};
    if (chosen >= 0) {
        // The editor also reads files with the short header, so its image may
        // differ from the input's.
        exercise(chosen);
        choose_font(editor, chosen);
        static const std::string all = every_character();
        FUZZ_CHECK(text_width(editor.panels, all.c_str()) >= 0);
        for (char c : all) caption_key(editor, static_cast<unsigned char>(c));
        draw_caption(editor);
        FUZZ_CHECK(editor.caption.width == text_width(editor.panels, editor.caption.text));
    }
    clear_font_list();
    return 0;
}
