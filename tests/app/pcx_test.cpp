/*
 * Tests the PCX row coder and the editor's loading and saving of whole pictures. Row tests pass
 * bytes through a temporary stdio file. encode writes one row with write_pcx_row and reads the
 * bytes back. decode writes bytes and calls read_pcx_row once per row on the same stream, so rows
 * are read in sequence. Screen colour k + 16 is stored as file index k, modulo 256. PictureFile
 * builds a whole file, and the fixture tests write it into a fresh temporary directory before
 * calling load_picture or save_picture.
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

// Owns an anonymous stdio temporary file for one coding step. contents rewinds and reads to EOF,
// so it returns every byte written so far and leaves the position at the end.
struct TempFile {
    std::FILE* file = std::tmpfile();
    ~TempFile() { std::fclose(file); }
    Bytes contents() const {
        std::rewind(file);
        Bytes bytes;
        for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        return bytes;
    }
};

// Codes one row into a fresh stream. next_row_first is the screen colour of the following row's
// first pixel, or -1 when there is none, and it can change how the row's last run is written.
Bytes encode(const Row& row, int next_row_first) {
    TempFile temp;
    write_pcx_row(temp.file, row.data(), next_row_first);
    return temp.contents();
}

// Decodes rows from the given file bytes, one after the other.
std::vector<Row> decode(const Bytes& bytes, int rows) {
    TempFile temp;
    // With no bytes nothing is written, so read_pcx_row meets EOF on its first read.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), temp.file);
    std::rewind(temp.file);
    // All rows come from one stream, so a run cut at a row end leaves the position at the byte
    // that starts the next row.
    std::vector<Row> out(rows);
    for (Row& row : out) read_pcx_row(temp.file, row.data());
    return out;
}

Row filled(uint8_t value) {
    Row row;
    row.fill(value);
    return row;
}

// 16, 17, 16, 17, ... with the given pixels at its start.
Row varied(std::initializer_list<uint8_t> start) {
    Row row;
    // Past start, no two neighbours are equal. Screen 16 and 17 are file bytes 0 and 1, both below
    // 192, so each codes as one plain byte.
    for (int i = 0; i < PICTURE_WIDTH; ++i) row[i] = static_cast<uint8_t>(16 + i % 2);
    std::copy(start.begin(), start.end(), row.begin());
    return row;
}

// Joins times copies of part; zero or fewer gives an empty vector.
Bytes repeat(Bytes part, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Joins the parts in the order given.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One encoder expectation; when whole is false, only a prefix of the output is compared.
struct EncodeCase {
    const char* name;
    Row row;
    int next_row_first;
    Bytes expected;   // the coded row, or its first bytes
    bool whole;       // expected is the whole coded row
};

TEST(PcxRowCoder, WritesRunsAndLiteralsByteExact) {
    // Screen pixel 100 is file byte 84.
    const Bytes full63 = repeat({255, 84}, 5);
    // Last row or next row different: the last five pixels are a run of 4 (196) plus a lone plain
    // 84. Next row starting with the same colour: they become one run of 5 (197). Screen 210 is
    // file 194, which is at least 192, so it needs count byte 193 before it. Screen 207 is file
    // 191 and stands alone.
    const EncodeCase cases[] = {
        {"equal row, next row different", filled(100), 101, concat({full63, {196, 84}, {84}}),
         true},
        {"equal row, last row of the picture", filled(100), -1, concat({full63, {196, 84}, {84}}),
         true},
        {"equal row running on into the next", filled(100), 100, concat({full63, {197, 84}}), true},
        {"two equal pixels then another",
         varied({50, 50, 60, 17}),
         -1,
         {193, 34, 34, 44, 1},
         false},
        {"lone 210 needs the run prefix", varied({210, 17}), -1, {193, 194, 1}, false},
        {"lone 5 is file index 245", varied({5, 17}), -1, {193, 245, 1}, false},
        {"lone 207 is a plain byte 191", varied({207, 17}), -1, {191, 1}, false},
        {"no two neighbours equal", varied({}), -1, repeat({0, 1}, 160), true},
    };
    // Each case is checked byte for byte and then decoded again, so both directions are covered by
    // one table.
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes coded = encode(c.row, c.next_row_first);
        if (c.whole) {
            EXPECT_EQ(coded, c.expected);
        } else {
            // Checking the size first keeps the prefix slice within coded.
            ASSERT_GE(coded.size(), c.expected.size());
            EXPECT_EQ(Bytes(coded.begin(), coded.begin() + c.expected.size()), c.expected);
        }
        // Whatever the coder wrote reads back as the same row.
        EXPECT_EQ(decode(coded, 1)[0], c.row);
    }
}

TEST(PcxRowCoder, ReadsRunsCountZeroAndRowEnds) {
    // A count of 0 adds nothing and swallows its value byte.
    Row row = decode(concat({{192, 7, 1}, repeat({255, 2}, 5), {196, 3}}), 1)[0];
    EXPECT_EQ(row[0], 17);
    EXPECT_EQ(row[1], 18);
    EXPECT_EQ(row[319], 19);

    // A run of 10 from position 315 is cut at 319; the next row starts with
    // the byte after its value.
    std::vector<Row> rows = decode(concat({repeat({255, 4}, 5), {202, 9}, {5}, {6}}), 2);
    // Five runs of 63 fill x 0 to 314 with 20 (file 4). Byte 202 is a run of 10 of colour 25, of
    // which only 5 fit.
    EXPECT_EQ(rows[0][314], 20);
    for (int x = 315; x < 320; ++x) EXPECT_EQ(rows[0][x], 25) << x;
    EXPECT_EQ(rows[1][0], 21);
    EXPECT_EQ(rows[1][1], 22);

    // Bytes 240 to 255 of the file land on the system colours.
    EXPECT_EQ(decode(concat({{193, 240}, {193, 255}}), 1)[0][0], 0);
    EXPECT_EQ(decode(concat({{193, 240}, {193, 255}}), 1)[0][1], 15);
}

TEST(PcxRowCoder, BytesPastTheEndReadAsFifteen) {
    // 193, 1 gives screen 17 at x 0; then 200 starts a run of 8. After the end, every read returns
    // EOF. As a plain byte, EOF also gives -1 + 16 = 15, so the rest of the row and all of the
    // next row are 15.
    std::vector<Row> rows = decode({193, 1, 200}, 2);
    EXPECT_EQ(rows[0][0], 17);
    // The run of 8 has its value byte past the end: -1 + 16.
    for (int x = 1; x < 320; ++x) EXPECT_EQ(rows[0][x], 15) << x;
    EXPECT_EQ(rows[1], filled(15));
    // An empty file reads as one row of 15.
    EXPECT_EQ(decode({}, 1)[0], filled(15));
}

TEST(PcxRowCoder, WholePicturesSurviveARoundTrip) {
    // A fixed seed makes the 20 trials the same on every run.
    std::srand(7);
    for (int trial = 0; trial < 20; ++trial) {
        // Few colours make long runs, runs across row ends and literals >= 192.
        int colours = 1 + trial % 5;
        std::vector<Row> rows(PICTURE_HEIGHT);
        for (Row& row : rows)
            for (int x = 0; x < PICTURE_WIDTH; ++x) {
                bool same = x > 0 && std::rand() % 8 < 6;
                // Colours 200, 213, 226, 239 and 252 are file indices 184, 197, 210, 223 and 236,
                // so from two colours on some literals are at least 192. Each pixel repeats its
                // left neighbour with a chance of 6 in 8.
                row[x] = same ? row[x - 1] : static_cast<uint8_t>(200 + std::rand() % colours * 13);
            }
        TempFile temp;
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            write_pcx_row(temp.file, rows[y].data(), y + 1 < PICTURE_HEIGHT ? rows[y + 1][0] : -1);
        EXPECT_EQ(decode(temp.contents(), PICTURE_HEIGHT), rows) << "trial " << trial;
    }
}

// A picture file as the editor writes it: header, coded rows, 12, palette.
struct PictureFile {
    // Sizes match the file layout: a 128-byte header and a 768-byte palette of 256 RGB entries.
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
        TempFile temp;
        std::fwrite(header.data(), 1, header.size(), temp.file);
        for (int y = 0; y < PICTURE_HEIGHT; ++y)
            write_pcx_row(temp.file, rows[y].data(), y + 1 < PICTURE_HEIGHT ? rows[y + 1][0] : -1);
        // Marker byte between the coded rows and the palette.
        std::fputc(12, temp.file);
        std::fwrite(palette.data(), 1, palette.size(), temp.file);
        return temp.contents();
    }
};

// The editor after start-up, working in a fresh temporary directory.
class PictureFileTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Relative names such as a.pcx and kept/real.pcx then resolve inside the fixture's
        // temporary directory. The assertion stops the test if the change fails.
        ASSERT_EQ(chdir(tmp.c_str()), 0);
    }

    // Sets the name that load_picture and save_picture act on next.
    void name(const char* file) { std::strcpy(editor.folders.picture_name, file); }

    // Answers the alert a failure raises with Enter (its button is the default).
    static void expect_alert() { fake_device::run_script({fake_device::key(KEY_ENTER, 13)}); }

    // Names come in directory order, unsorted, so callers compare a single entry or sort first.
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
    // file.palette[300] is 300 mod 256 = 44, so screen red is 44 >> 2 = 11.
    EXPECT_EQ(pal[16 + 100].r, file.palette[300] >> 2);
    EXPECT_EQ(pal[16 + 100].b, file.palette[302] >> 2);

    // Loading resets the colour range to 16 to 16 and the font to 1, but keeps the caption text.
    EXPECT_EQ(editor.panels.first_colour, 16);
    EXPECT_EQ(editor.panels.last_colour, 16);
    EXPECT_EQ(editor.panels.current_font, 1);
    EXPECT_STREQ(editor.caption.text, "Hi");
    // Every swatch repainted; the one marker is the "B" at (6, 232).
    EXPECT_EQ(pixel(30, 230), 17);
    EXPECT_EQ(pixel(319, 403), 255);
    EXPECT_GT(count_colour(6, 226, 13, 233, 1), 0);
    // All colour-1 pixels in the swatch area lie inside the box of the letter.
    EXPECT_EQ(count_colour(0, 224, 319, 403, 1), count_colour(6, 226, 13, 233, 1));
}

TEST_F(PictureFileTest, LoadForgetsTheLastStamp) {
    write_file("a.pcx", PictureFile().bytes());
    name("a.pcx");
    // An undo record as a stamp leaves it: the line owns the pixels.
    editor.caption.undo_pixels.reset(static_cast<uint8_t*>(std::malloc(4)));
    editor.caption.undo_form.pixels = editor.caption.undo_pixels.get();
    editor.caption.undo_form.width = 2;
    editor.caption.undo_form.height = 2;
    // The record claims two rectangles, one of which covers pixel (5, 5).
    editor.caption.undo_copy = {{0, 0, 1, 1}, {5, 5, 6, 6}};
    ASSERT_TRUE(load_picture(editor));
    // Load drops the record, so undo_stamp afterwards has nothing to put back and pixel (5, 5)
    // keeps 77.
    EXPECT_EQ(editor.caption.undo_form.pixels, nullptr);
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
    const std::string sample =
        std::filesystem::path(__FILE__).parent_path() / "../../examples/lake.pcx";
    Bytes original = read_file(sample);
    // More than 769 bytes leaves room for the marker and the palette at the end.
    ASSERT_GT(original.size(), 769u);
    name(sample.c_str());
    ASSERT_TRUE(load_picture(editor));
    name("copy.pcx");
    ASSERT_TRUE(save_picture(editor));
    EXPECT_EQ(read_file("copy.pcx"), original);
}

TEST_F(PictureFileTest, SaveWritesZerosForTheLastSixteenPaletteEntries) {
    PictureFile file;
    // Entries 240 to 255 get a nonzero value, so the zeros the save writes can be told apart from
    // the file's own bytes.
    for (int i = 720; i < 768; ++i) file.palette[i] = 0xAB;
    write_file("a.pcx", file.bytes());
    name("a.pcx");
    ASSERT_TRUE(load_picture(editor));
    name("a.pcx");
    ASSERT_TRUE(save_picture(editor));
    Bytes saved = read_file("a.pcx");
    ASSERT_EQ(saved.size(), file.bytes().size());
    // Marker 12 sits 769 bytes from the end, just before the 768 palette bytes.
    EXPECT_EQ(saved[saved.size() - 769], 12);
    EXPECT_EQ(Bytes(saved.end() - 48, saved.end()), Bytes(48, 0));
    EXPECT_EQ(Bytes(saved.end() - 768, saved.end() - 48),
              Bytes(file.palette.begin(), file.palette.begin() + 720));
    // Saving in place leaves only a.pcx; no temporary or backup file remains.
    EXPECT_EQ(files(), std::vector<std::string>{"a.pcx"});
}

TEST_F(PictureFileTest, ShortFileKeepsThePaletteAndFillsWithFifteen) {
    // The file has no marker or palette, so the editor's palette must keep these 9s.
    editor.picture.palette.fill(9);
    const std::array<uint8_t, 128> header = picture_header();
    write_file("short.pcx", concat({Bytes(header.begin(), header.end()), {193, 40}}));
    name("short.pcx");
    ASSERT_TRUE(load_picture(editor));
    // 193, 40 gives one pixel of file 40, which is screen 56; every later read hits EOF and gives
    // 15.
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
    // A directory with a picture's name cannot be read as a file, which is the second failure
    // case.
    std::filesystem::create_directory("folder.pcx");
    for (const char* missing : {"missing.pcx", "folder.pcx"}) {
        SCOPED_TRACE(missing);
        name(missing);
        // Enter is queued before the call so the alert can close; script_done then shows that it
        // was used.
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
    // A changed pixel makes the saved file differ from the one first written.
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
