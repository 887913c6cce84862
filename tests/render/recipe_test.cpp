/*
 * Checks the caption recipe text format. read_recipe parses text that starts with the line
 * caption-recipe 1 into a Recipe whose settings are all optional; it returns either the recipe or
 * a problem whose why begins with the line number. write_recipe turns a Recipe back into text. The
 * last test covers two helpers used when stamping: nearest_entry picks a palette index for a
 * colour, and anchored_at turns an anchor into a top-left position.
 */
#include "render/recipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string HEAD = "caption-recipe 1\n";

// Good recipes read as they say, and written out read back the same.
TEST(Recipe, GoodRecipesReadAndWriteBack) {
    // Blank and # lines are skipped. The text's two-byte sequence is read back as a single byte.
    // The seed is the largest 32-bit unsigned value, one below the 4294967296 that is refused
    // further down.
    const auto full =
        read_recipe(HEAD +
                    "# made by hand\n\ntext Caf\xc3\xa9 at 5\nfont /usr/share/f.ttf\nsize 20\n"
                    "colours #ff0000 #00ff80\nmode spotted\nseed 4294967295\n"
                    "edge shadow #000000\nat -3 190\nanchor bottom 8\n");
    ASSERT_TRUE(full) << full.problem().why;
    EXPECT_EQ(*full->text, "Caf\xe9 at 5");
    EXPECT_EQ(*full->font, "/usr/share/f.ttf");
    EXPECT_EQ(*full->size, 20);
    EXPECT_EQ(full->colours->size(), 2u);
    // Each hex pair gives red, green and blue in turn, so 00 ff 80 reads as 0, 255, 128.
    EXPECT_EQ((*full->colours)[1], (Colour{0, 255, 128}));
    EXPECT_EQ(*full->mode, Colouring::spotted);
    EXPECT_EQ(*full->seed, 4294967295u);
    EXPECT_EQ(*full->edge, CaptionEdge::shadow);
    EXPECT_EQ((*full->at)[0], -3);
    EXPECT_EQ(full->anchor->margin, 8);
    // Writing drops the comment and the blank line, so the output need not match the input. The
    // check is that write, read and write again gives the same text.
    const auto again = read_recipe(write_recipe(*full));
    ASSERT_TRUE(again);
    EXPECT_EQ(write_recipe(*again), write_recipe(*full));

    const auto empty = read_recipe(HEAD);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->text);
    // With no settings every member stays unset and only the header line is written. The last read
    // shows that a final line without a newline is accepted.
    EXPECT_EQ(write_recipe(*empty), HEAD);
    EXPECT_TRUE(read_recipe(HEAD + "font builtin:2\nedge none"));
}

// A malformed line is refused with its number and what the setting takes.
TEST(Recipe, MalformedLinesAreRefusedWithTheirNumber) {
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {"", "line 1: not a caption recipe"},
        {"caption-recipe 2\n", "line 1: not a caption recipe"},
        {"caption-recipe 1 \n", "line 1: not a caption recipe"},
        {HEAD + "text\n", "line 2: a setting and its value"},
        {HEAD + "colour #000000\n", "line 2: colour: no such setting"},
        {HEAD + "\n#\ntext a\ntext b\n", "line 5: text: given twice"},
        {HEAD + "text \x01\n", "line 2: text: a text of printable"},
        {HEAD + "text \xe2\x82\xac\n", "line 2: text: a text of printable"},
        {HEAD + "text \xc3\n", "line 2: text: a text of printable"},
        {HEAD + "text " + std::string(128, 'a') + "\n", "line 2: text: a text of 1 to 127"},
        {HEAD + "font builtin:3\n", "line 2: font: builtin:0"},
        {HEAD + "size 0\n", "line 2: size:"},
        {HEAD + "size 16px\n", "line 2: size:"},
        {HEAD + "colours #00000\n", "line 2: colours:"},
        {HEAD + "colours #000000  #ffffff\n", "line 2: colours:"},
        {HEAD + "colours #gg0000\n", "line 2: colours:"},
        {HEAD + "mode stripes\n", "line 2: mode: striped or spotted"},
        {HEAD + "seed 4294967296\n", "line 2: seed:"},
        {HEAD + "seed -1\n", "line 2: seed:"},
        {HEAD + "edge outline\n", "line 2: edge:"},
        {HEAD + "edge glow #000000\n", "line 2: edge:"},
        {HEAD + "at 5\n", "line 2: at:"},
        {HEAD + "at 5 10001\n", "line 2: at:"},
        {HEAD + "anchor left 8\n", "line 2: anchor:"},
        {HEAD + "anchor bottom 200\n", "line 2: anchor:"},
        {HEAD + "text a\r\n", "line 2: text:"},
        {HEAD + std::string(RECIPE_MAX_BYTES, '#'), "larger than a recipe"},
    };
    for (const auto& c : cases) {
        const auto read = read_recipe(c.file);
        ASSERT_FALSE(read) << c.file;
        EXPECT_EQ(read.problem().why.rfind(c.why, 0), 0u) << read.problem().why;
    }
}

TEST(Recipe, ColoursMatchTheNearestEntryAndAnchorsCentre) {
    const uint8_t palette[] = {0, 0, 0, 250, 250, 250, 255, 0, 0, 250, 250, 250};
    // Entries 1 and 3 are the same grey. White is equally near both, and the lower index wins.
    // With a count of 1 only entry 0 is considered, however far it is.
    EXPECT_EQ(nearest_entry(palette, 4, {255, 255, 255}), 1);
    EXPECT_EQ(nearest_entry(palette, 4, {200, 10, 0}), 2);
    EXPECT_EQ(nearest_entry(palette, 1, {200, 10, 0}), 0);
    // The numbers fit a 320 by 200 picture. x centres the width: (320 - 100) / 2 = 110, and (320 -
    // 101) / 2 rounds down to 109. bottom puts y at 200 - 16 - 8 = 176, top at the margin, and
    // middle at (200 - 20) / 2 = 90.
    EXPECT_EQ(anchored_at({AnchorEdge::bottom, 8}, 100, 16), (std::array<int, 2>{110, 176}));
    EXPECT_EQ(anchored_at({AnchorEdge::top, 3}, 101, 16), (std::array<int, 2>{109, 3}));
    EXPECT_EQ(anchored_at({AnchorEdge::middle, 3}, 320, 20), (std::array<int, 2>{0, 90}));
}

}   // namespace
