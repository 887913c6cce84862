// Shared set-up of the caption line and editor tests: what start-up provides
// (the built-in resource and its trees, the three built-in fonts), a fresh
// editor, a patterned picture in the
// buffer and on the screen, caption font 1, and a temporary directory that
// is removed afterwards (the working directory is put back). Also a font of
// solid blocks, in which every pixel of a caption is a glyph pixel.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "filesel/file_selector.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "resource/resource.h"
#include "support/font_images.h"
#include "support/started.h"

// A picture pixel that is never 0, so transparent copies show it.
inline uint8_t picture_pattern(int x, int y) {
    return static_cast<uint8_t>(16 + (x * 7 + y * 3) % 240);
}

// Printable characters 32..126, each `width` pixels of solid ink over a cell
// of `rows` rows whose baseline lies `top` rows below its top.
inline std::vector<uint8_t> block_font(int width, int rows, int top) {
    return build_font(solid_font(std::vector<int>(95, width), rows, top));
}

// The header of a picture the editor shows (ZSoft, run-length, 8 bits, one
// plane, 0..319 by 0..199, 320 bytes a line); the bytes it does not examine
// hold a pattern, so that keeping them shows.
inline std::array<uint8_t, 128> picture_header() {
    std::array<uint8_t, 128> h;
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::pair<size_t, uint8_t> fields[] = {
        {0, 10}, {2, 1},  {3, 8},           {4, 0},        {5, 0},
        {6, 0},  {7, 0},  {8, 319 & 0xFF},  {9, 319 >> 8}, {10, 199},
        {11, 0}, {65, 1}, {66, 320 & 0xFF}, {67, 320 >> 8}};
    for (const auto& [offset, value] : fields) h[offset] = value;
    return h;
}

// The number add_font_file gave the font, or -1 when it refused it.
inline int16_t font_number(const Result<int16_t>& added) { return added ? *added : int16_t{-1}; }

class EditorFixture : public StartedTest {
protected:
    void SetUp() override {
        StartedTest::SetUp();
        selector.emplace();
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x)
                editor.picture.pixels[y * PICTURE_WIDTH + x] = picture_pattern(x, y);
        original = editor.picture.pixels;
        editor.picture.header = picture_header();
        copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                    gfx->screen_form);
        choose_font(editor, 1);
    }
    void TearDown() override {
        clear_font_list();
        selector.reset();
        StartedTest::TearDown();
    }

    // Lists a block font (index 3) and makes it the caption font.
    void use_block_font(int width, int rows, int top) {
        block = block_font(width, rows, top);
        ASSERT_EQ(add_font(gfx->current_handle, block.data(), block.size()), 3);
        choose_font(editor, 3);
    }

    void type(const char* text) {
        for (const char* c = text; *c; ++c) caption_key(editor, static_cast<unsigned char>(*c));
    }

    // The picture buffer and the screen's picture area against `expected`.
    bool picture_is(const std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT>& expected) const {
        if (editor.picture.pixels != expected) return false;
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x)
                if (pixel(x, y) != expected[y * PICTURE_WIDTH + x]) return false;
        return true;
    }

    // Made fresh for every test, as the program makes them once at start.
    std::optional<FileSelector> selector;
    Editor editor;
    std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> original{};
    std::vector<uint8_t> block;
    ScratchDirectory scratch{"editor"};
    const std::string home = scratch.home();
    const std::string tmp = scratch.path();
};
