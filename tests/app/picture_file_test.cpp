/*
 * Tests loading and saving whole picture files through the editor. PictureFile builds a reference
 * file in memory with encode_pcx_row, which appends each row's file indices to one byte vector.
 * Each fixture test writes such a file, or a sample, into a fresh temporary directory and points
 * the editor's picture name at it. It then checks pixels, palette, screen, undo state and the
 * files left on disk after load_picture or save_picture.
 */
#include "app/pcx.h"

#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "editor_fixture.h"
#include "support/fake_device.h"
#include "support/files.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Row = std::array<uint8_t, PICTURE_WIDTH>;

// Joins the parts in the order given.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A picture file as the editor writes it: header, coded rows, 12, palette.
struct PictureFile {
    Bytes header = Bytes(128);
    std::vector<Row> rows = std::vector<Row>(PICTURE_HEIGHT);
    Bytes palette = Bytes(768);

    PictureFile() {
        const std::array<uint8_t, 128> good = picture_header();
        header.assign(good.begin(), good.end());
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x)
                rows[y][x] = static_cast<uint8_t>(16 + (x / 20 + y / 25 * 16) % 240);
        // Entries 0 to 239 hold i mod 256; the last 48 bytes stay zero.
        for (int i = 0; i < 720; ++i) palette[i] = static_cast<uint8_t>(i % 256);
    }
    Bytes bytes() const {
        Bytes out = header;
        for (int y = 0; y < PICTURE_HEIGHT; ++y) {
            // The coder works on file indices: screen colour k + 16 is file index k.
            Row row;
            for (int x = 0; x < PICTURE_WIDTH; ++x) row[x] = static_cast<uint8_t>(rows[y][x] - 16);
            // The next row's first pixel gets the same shift, masked to 0 to 255; -1 marks the
            // last row.
            encode_pcx_row(out, row.data(),
                           y + 1 < PICTURE_HEIGHT ? (rows[y + 1][0] - 16) & 255 : -1);
        }
        // Marker 12, then all 768 palette bytes.
        out.push_back(12);
        out.insert(out.end(), palette.begin(), palette.end());
        return out;
    }
};

// The editor after start-up, working in a fresh temporary directory.
class PictureFileTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Relative names then resolve inside the fixture's temporary directory; the assertion
        // stops the test if the change fails.
        ASSERT_EQ(chdir(tmp.c_str()), 0);
    }

    // Sets the name that load_picture and save_picture act on next.
    void name(const char* file) { std::strcpy(editor.folders.picture_name, file); }

    // Answers the alert a failure raises with Enter (its button is the default).
    static void expect_alert() { fake_device::run_script({fake_device::key(KEY_ENTER, 13)}); }

    // Names come in directory order, unsorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp))
            names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(PictureFileTest, LoadFillsPictureHeaderPaletteAndScreen) {
    PictureFile file;
    file.palette[720] = 99;   // entries 240..255 of the file are never read
    write_file("a.pcx", file.bytes());
    std::strcpy(editor.caption.text, "Hi");
    editor.panels.first_colour = 40;
    editor.panels.last_colour = 50;
    choose_font(editor, 2);
    name("a.pcx");

    ASSERT_TRUE(load_picture(editor));

    // Checks every seventh row and third column, against both the stored pixels and the screen.
    for (int y = 0; y < PICTURE_HEIGHT; y += 7)
        for (int x = 0; x < PICTURE_WIDTH; x += 3) {
            ASSERT_EQ(editor.picture.pixels[y * 320 + x], file.rows[y][x]);
            ASSERT_EQ(pixel(x, y), file.rows[y][x]);
        }
    EXPECT_EQ(Bytes(editor.picture.header.begin(), editor.picture.header.end()), file.header);
    EXPECT_EQ(Bytes(editor.picture.palette.begin(), editor.picture.palette.begin() + 720),
              Bytes(file.palette.begin(), file.palette.begin() + 720));
    // Palette entry 240 stays zero, because file bytes 720 onward are not copied.
    EXPECT_EQ(editor.picture.palette[720], 0);

    // Screen entry 16 + k is file entry k, as 6-bit components.
    PALETTE pal;
    get_palette(pal);
    // file.palette[300] is 44, so screen red is 44 >> 2 = 11.
    EXPECT_EQ(pal[16 + 100].r, file.palette[300] >> 2);
    EXPECT_EQ(pal[16 + 100].b, file.palette[302] >> 2);

    // Loading resets the colour range and font but keeps the caption text.
    EXPECT_EQ(editor.panels.first_colour, 16);
    EXPECT_EQ(editor.panels.last_colour, 16);
    EXPECT_EQ(editor.panels.current_font, 1);
    EXPECT_STREQ(editor.caption.text, "Hi");
    // Every swatch repainted; the marks are the "B" at (6, 232) and the edge
    // colour's "O" right of it, both on colour 16's swatch.
    EXPECT_EQ(pixel(30, 230), 17);
    EXPECT_EQ(pixel(319, 403), 255);
    EXPECT_GT(count_colour(6, 226, 11, 233, 1), 0);
    EXPECT_GT(count_colour(12, 224, 19, 235, 1), 0);
    // All colour-1 pixels in the swatch area lie in the box that holds both letters.
    EXPECT_EQ(count_colour(0, 224, 319, 403, 1), count_colour(0, 224, 19, 235, 1));
}

// Neither the stamps of the picture before nor where the last of them went
// (which Ctrl+R's recipe names) carry over to the picture loaded.
TEST_F(PictureFileTest, LoadForgetsTheLastStamp) {
    write_file("a.pcx", PictureFile().bytes());
    name("a.pcx");
    type("Hi");
    editor.caption.preview_x = 40;
    editor.caption.preview_y = 30;
    // Stamping "Hi" at (40, 30) leaves one undo step and a recorded place for the recipe.
    stamp_caption(editor);
    ASSERT_TRUE(recipe_of(editor).at);
    ASSERT_TRUE(load_picture(editor));
    EXPECT_EQ(editor.caption.history.undo_steps(), 0u);
    EXPECT_FALSE(recipe_of(editor).at);
    // With no undo steps left, undo_stamp leaves this pixel at 77.
    editor.picture.pixels[5 * 320 + 5] = 77;
    undo_stamp(editor);
    EXPECT_EQ(editor.picture.pixels[5 * 320 + 5], 77);
}

TEST_F(PictureFileTest, SaveWritesTheFileItLoadedByteForByte) {
    Bytes original = PictureFile().bytes();
    write_file("a.pcx", original);
    name("a.pcx");
    ASSERT_TRUE(load_picture(editor));
    name("b.pcx");
    ASSERT_TRUE(save_picture(editor));
    EXPECT_EQ(read_file("b.pcx"), original);
}

TEST_F(PictureFileTest, SamplePictureLoadsAndSavesUnchanged) {
    // The sample files live in examples/ at the top of the source tree.
    const std::string sample = CAPTION_SOURCE_DIR "/examples/lake.pcx";
    Bytes original = read_file(sample);
    // More than 769 bytes leaves room for the marker and the palette.
    ASSERT_GT(original.size(), 769u);
    name(sample.c_str());
    ASSERT_TRUE(load_picture(editor));
    name("copy.pcx");
    ASSERT_TRUE(save_picture(editor));
    EXPECT_EQ(read_file("copy.pcx"), original);
}

TEST_F(PictureFileTest, SaveWritesZerosForTheLastSixteenPaletteEntries) {
    PictureFile file;
    // Entries 240 to 255 get a nonzero value, so the zeros the save writes can be told apart.
    for (int i = 720; i < 768; ++i) file.palette[i] = 0xAB;
    write_file("a.pcx", file.bytes());
    name("a.pcx");
    ASSERT_TRUE(load_picture(editor));
    name("a.pcx");
    ASSERT_TRUE(save_picture(editor));
    Bytes saved = read_file("a.pcx");
    ASSERT_EQ(saved.size(), file.bytes().size());
    // Marker 12 sits 769 bytes from the end, just before the palette.
    EXPECT_EQ(saved[saved.size() - 769], 12);
    EXPECT_EQ(Bytes(saved.end() - 48, saved.end()), Bytes(48, 0));
    EXPECT_EQ(Bytes(saved.end() - 768, saved.end() - 48),
              Bytes(file.palette.begin(), file.palette.begin() + 720));
    // Saving in place leaves only a.pcx; no temporary file remains.
    EXPECT_EQ(files(), std::vector<std::string>{"a.pcx"});
}

TEST_F(PictureFileTest, ShortFileKeepsThePaletteAndFillsWithFifteen) {
    editor.picture.palette.fill(9);
    const std::array<uint8_t, 128> header = picture_header();
    write_file("short.pcx", concat({Bytes(header.begin(), header.end()), {193, 40}}));
    name("short.pcx");
    ASSERT_TRUE(load_picture(editor));
    // 193, 40 gives one pixel of file 40, which is screen 56; the rest reads EOF and gives 15.
    EXPECT_EQ(editor.picture.pixels[0], 56);
    EXPECT_EQ(editor.picture.pixels[1], 15);
    EXPECT_EQ(editor.picture.pixels[320 * 200 - 1], 15);
    EXPECT_EQ(editor.picture.palette[0], 9);
    EXPECT_EQ(editor.picture.palette[719], 9);
}

TEST_F(PictureFileTest, PictureThatCannotBeOpenedChangesNothing) {
    editor.picture.pixels.fill(33);
    editor.picture.palette.fill(5);
    editor.panels.first_colour = 40;
    editor.panels.last_colour = 50;
    fill_screen(7);
    std::filesystem::create_directory("folder.pcx");
    for (const char* missing : {"missing.pcx", "folder.pcx"}) {
        SCOPED_TRACE(missing);
        name(missing);
        // Enter is queued before the call so the alert can close; script_done shows that it was
        // used.
        expect_alert();
        EXPECT_FALSE(load_picture(editor));
        EXPECT_TRUE(fake_device::script_done());
        EXPECT_EQ(editor.picture.pixels[1000], 33);
        EXPECT_EQ(editor.picture.palette[0], 5);
        EXPECT_EQ(editor.panels.first_colour, 40);
        EXPECT_EQ(editor.panels.last_colour, 50);
        // The alert put back what it covered.
        EXPECT_EQ(count_colour(0, 0, 639, 479, 7), 640 * 480);
    }
}

TEST_F(PictureFileTest, SaveThroughALinkWritesTheFileItLeadsTo) {
    std::filesystem::create_directory("kept");
    Bytes original = PictureFile().bytes();
    write_file("kept/real.pcx", original);
    std::filesystem::create_symlink("kept/real.pcx", "link.pcx");
    name("link.pcx");
    ASSERT_TRUE(load_picture(editor));
    // A changed pixel makes the saved file differ from the original.
    editor.picture.pixels[0] = 99;
    name("link.pcx");
    ASSERT_TRUE(save_picture(editor));
    EXPECT_TRUE(std::filesystem::is_symlink("link.pcx")) << "the link stays a link";
    Bytes saved = read_file("kept/real.pcx");
    EXPECT_NE(saved, original) << "the file the link leads to holds the saved picture";
    EXPECT_EQ(saved, read_file("link.pcx"));
    std::vector<std::string> names = files();
    for (const auto& e : std::filesystem::directory_iterator("kept"))
        names.push_back("kept/" + e.path().filename().string());
    // Sorted because directory order is unspecified.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "kept/real.pcx", "link.pcx"}))
        << "no temporary file left";
}

TEST_F(PictureFileTest, FailedSaveLeavesTheOldFileAndNoLitter) {
    std::filesystem::create_directory("taken.pcx");
    name("taken.pcx");
    expect_alert();
    EXPECT_FALSE(save_picture(editor));
    // Where a directory holds the name, the save fails and the directory survives.
    EXPECT_TRUE(std::filesystem::is_directory("taken.pcx"));
    EXPECT_EQ(files(), std::vector<std::string>{"taken.pcx"});

    // A missing parent directory is the second failure.
    name("no/such/dir.pcx");
    expect_alert();
    EXPECT_FALSE(save_picture(editor));
    EXPECT_TRUE(fake_device::script_done());
}

}   // namespace
