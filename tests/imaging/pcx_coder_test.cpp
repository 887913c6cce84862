#include "imaging/pcx_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

constexpr int PICTURE_WIDTH = PCX_WIDTH, PICTURE_HEIGHT = PCX_HEIGHT;
using Bytes = std::vector<uint8_t>;
using Row = std::array<uint8_t, PICTURE_WIDTH>;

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

// The coder works on file indices; these tests speak of the editor's screen
// colours, file index k being screen colour k + 16.
uint8_t to_file(uint8_t screen) { return static_cast<uint8_t>(screen - 16); }
uint8_t to_screen(uint8_t index) { return static_cast<uint8_t>(index + 16); }

Bytes encode(const Row& row, int next_row_first) {
    Row file_row;
    std::transform(row.begin(), row.end(), file_row.begin(), to_file);
    Bytes out;
    encode_pcx_row(out, file_row.data(),
                   next_row_first < 0 ? -1 : to_file(static_cast<uint8_t>(next_row_first)));
    return out;
}

// Decodes rows from the given file bytes, one after the other.
std::vector<Row> decode(const Bytes& bytes, int rows) {
    std::vector<Row> out(rows);
    size_t at = 0;
    for (Row& row : out) {
        decode_pcx_row(bytes, at, row.data());
        std::transform(row.begin(), row.end(), row.begin(), to_screen);
    }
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
    for (int i = 0; i < PICTURE_WIDTH; ++i) row[i] = static_cast<uint8_t>(16 + i % 2);
    std::copy(start.begin(), start.end(), row.begin());
    return row;
}

Bytes repeat(Bytes part, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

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
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes coded = encode(c.row, c.next_row_first);
        if (c.whole) {
            EXPECT_EQ(coded, c.expected);
        } else {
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
    EXPECT_EQ(rows[0][314], 20);
    for (int x = 315; x < 320; ++x) EXPECT_EQ(rows[0][x], 25) << x;
    EXPECT_EQ(rows[1][0], 21);
    EXPECT_EQ(rows[1][1], 22);

    // Bytes 240 to 255 of the file land on the system colours.
    EXPECT_EQ(decode(concat({{193, 240}, {193, 255}}), 1)[0][0], 0);
    EXPECT_EQ(decode(concat({{193, 240}, {193, 255}}), 1)[0][1], 15);
}

TEST(PcxRowCoder, BytesPastTheEndReadAsFifteen) {
    std::vector<Row> rows = decode({193, 1, 200}, 2);
    EXPECT_EQ(rows[0][0], 17);
    // The run of 8 has its value byte past the end: -1 + 16.
    for (int x = 1; x < 320; ++x) EXPECT_EQ(rows[0][x], 15) << x;
    EXPECT_EQ(rows[1], filled(15));
    EXPECT_EQ(decode({}, 1)[0], filled(15));
}

TEST(PcxRowCoder, WholePicturesSurviveARoundTrip) {
    std::srand(7);
    for (int trial = 0; trial < 20; ++trial) {
        // Few colours make long runs, runs across row ends and literals >= 192.
        int colours = 1 + trial % 5;
        std::vector<Row> rows(PICTURE_HEIGHT);
        for (Row& row : rows)
            for (int x = 0; x < PICTURE_WIDTH; ++x) {
                bool same = x > 0 && std::rand() % 8 < 6;
                row[x] = same ? row[x - 1] : static_cast<uint8_t>(200 + std::rand() % colours * 13);
            }
        Bytes coded;
        for (int y = 0; y < PICTURE_HEIGHT; ++y) {
            const Bytes row = encode(rows[y], y + 1 < PICTURE_HEIGHT ? rows[y + 1][0] : -1);
            coded.insert(coded.end(), row.begin(), row.end());
        }
        EXPECT_EQ(decode(coded, PICTURE_HEIGHT), rows) << "trial " << trial;
    }
}

// A whole file: header checked before anything, a file cut short decodes
// with 255 for what is missing and no palette, the palette taken from the
// last 768 bytes whatever precedes them, and encode_pcx writes what decodes.
TEST(PcxCoder, DecodesWholeFilesAsTheEditorAlwaysHas) {
    const PcxHeader header = fresh_pcx_header();
    const Bytes head(header.begin(), header.end());
    EXPECT_FALSE(decode_pcx(Bytes(head.begin(), head.end() - 1)));
    Bytes wrong = head;
    wrong[3] = 4;
    EXPECT_FALSE(decode_pcx(wrong));

    const auto cut = decode_pcx(concat({head, {193, 40}}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixels[0], 40);
    EXPECT_EQ(cut->pixels[1], 255);
    EXPECT_EQ(cut->pixels.back(), 255);
    EXPECT_FALSE(cut->has_palette);

    std::array<uint8_t, PCX_WIDTH * PCX_HEIGHT> pixels;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 7 % 240);
    std::array<uint8_t, PCX_KEPT_PALETTE_SIZE> palette;
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 5);
    Bytes file = encode_pcx(header, pixels, palette);
    EXPECT_EQ(file[file.size() - 769], 12);
    EXPECT_EQ(Bytes(file.end() - 48, file.end()), Bytes(48, 0));
    const auto back = decode_pcx(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header, header);
    EXPECT_EQ(back->pixels, pixels);
    EXPECT_EQ(back->palette, palette);
    EXPECT_TRUE(back->has_palette);
    // No mark is looked for: the last 768 bytes are the palette.
    file[file.size() - 769] = 0;
    EXPECT_EQ(decode_pcx(file)->palette, palette);
}

}   // namespace
