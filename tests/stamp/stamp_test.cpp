#include "stamp/stamp.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/caption_line.h"
#include "app/editor_fixture.h"
#include "app/stamp_case.h"
#include "app/panels.h"
#include "device/file_io.h"
#include "render/caption_cases.h"

namespace {

class HeadlessStamp : public EditorFixture {};

// The editor's stamp and the headless stamp of the recipe the editor writes,
// on the same picture, give the same pixels: for every case of the
// renderer's table, on the sample picture (whose palette the recipe's
// colours are matched back to).
TEST_F(HeadlessStamp, GivesTheEditorsPixelsForTheEditorsRecipe) {
    const auto bytes = read_file(CAPTION_SOURCE_DIR "/examples/lake.pcx", 1 << 20);
    ASSERT_TRUE(bytes);
    for (const CaptionCase& c : CAPTION_CASES) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode_pcx(*bytes);
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(read_picture(editor.picture, *bytes));
        stamp_case_in_editor(editor, c);

        const Recipe recipe = recipe_of(editor);
        CaptionPicture headless;
        headless.pixels = decoded->pixels;
        headless.palette = decoded->palette;
        stamp_recipe(headless, listed_font(c.font), recipe, std::nullopt);
        for (size_t i = 0; i < headless.pixels.size(); ++i)
            ASSERT_EQ(static_cast<uint8_t>(headless.pixels[i] + 16), editor.picture.pixels[i])
                << "pixel " << i % 320 << "," << i / 320;
    }
}

}   // namespace

namespace {

// Ctrl+R's recipe lands beside the picture as NAME.caption and reads back
// as the caption: its text, built-in font, run, edge and the stamp's place,
// with the anchor of a caption centred across the picture.
TEST_F(HeadlessStamp, TheRecipeIsWrittenBesideThePicture) {
    std::snprintf(editor.folders.picture_dir, sizeof editor.folders.picture_dir, "%s", tmp.c_str());
    std::snprintf(editor.folders.picture_name, sizeof editor.folders.picture_name, "lake.pcx");
    choose_font(editor, 1);
    std::snprintf(editor.caption.text, sizeof editor.caption.text, "Caf\xe9");
    editor.caption.width = text_width(editor.panels, editor.caption.text);
    editor.caption.edge = CaptionEdge::outline;
    draw_caption(editor);
    editor.caption.preview_x = static_cast<int16_t>((320 - editor.caption.width) / 2);
    editor.caption.preview_y = 180;
    stamp_caption(editor);
    write_recipe_file(editor);

    const auto bytes = read_file(tmp + "/lake.caption", 1 << 16);
    ASSERT_TRUE(bytes) << bytes.problem().why;
    const std::string file(bytes->begin(), bytes->end());
    EXPECT_NE(file.find("text Caf\xc3\xa9\n"), std::string::npos) << file;
    const auto recipe = read_recipe(file);
    ASSERT_TRUE(recipe) << recipe.problem().why;
    EXPECT_EQ(*recipe->text, "Caf\xe9");
    EXPECT_EQ(*recipe->font, "builtin:1");
    EXPECT_EQ(*recipe->edge, CaptionEdge::outline);
    EXPECT_EQ((*recipe->at)[1], 180);
    ASSERT_TRUE(recipe->anchor);
    EXPECT_EQ(recipe->anchor->margin, 200 - 16 - 180);
}

}   // namespace
