/*
 * Tests read_psf and is_psf on PSF fonts built by fixtures::Psf. Valid fonts of both versions,
 * with and without a Unicode table, are checked for header fields, a code-to-glyph map that agrees
 * with the fixture, and sample glyphs pixel by pixel. Damaged files must be refused with a message
 * naming the fault. Every prefix of a good file must also be refused, so no truncation is read as
 * a font.
 */
#include "fontmaker/psf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::Psf;

// Glyph g of the font is the fixture's glyph g, pixel for pixel.
void expect_glyph(const PsfFont& font, const Psf& fixture, int g) {
    // Compares every pixel of glyph g with the pattern the fixture draws for the code it gives g;
    // the ASSERT stops at the first wrong pixel.
    for (int y = 0; y < font.height; ++y)
        for (int x = 0; x < font.width; ++x)
            ASSERT_EQ(font.ink(g, x, y), fixtures::pattern_ink(fixture.code_of_glyph(g), x, y,
                                                               fixture.width, fixture.feet))
                << "glyph " << g << " at " << x << "," << y;
}

TEST(PsfReader, ReadsBothVersionsWithAndWithoutTables) {
    struct Case {
        const char* what;
        Psf psf;
    };
    const Case cases[] = {
        {"PSF1, 256 glyphs", {1, 8, 16, 256, 11, false, 0}},
        {"PSF1, 512 glyphs, table", {1, 8, 14, 512, 10, true, 5}},
        {"PSF2, 12 pixels wide, table", {2, 12, 24, 256, 17, true, 200}},
        {"PSF2, 300 glyphs", {2, 9, 18, 300, 13, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.psf.bytes();
        const Result<PsfFont> result = read_psf(bytes);
        ASSERT_TRUE(result) << result.problem().why;
        const PsfFont& font = *result;
        EXPECT_EQ(font.version, c.psf.version);
        EXPECT_EQ(font.width, c.psf.width);
        EXPECT_EQ(font.height, c.psf.height);
        EXPECT_EQ(font.glyph_count, c.psf.glyphs);
        EXPECT_EQ(font.unicode_table, c.psf.table);
        // Each code must reach some glyph (never -1), and that glyph must map back to the same
        // code, so the map agrees with the fixture both ways.
        for (int code = 0; code < PSF_CODE_COUNT; ++code) {
            const int g = font.glyph_of_code[static_cast<size_t>(code)];
            ASSERT_GE(g, 0) << "code " << code;
            EXPECT_EQ(c.psf.code_of_glyph(g), code);
        }
        // Glyph 255 exists in every case, because each fixture has at least 256 glyphs.
        for (int g : {0, 65, 255}) expect_glyph(font, c.psf, g);
    }
}

TEST(PsfReader, SequencesClaimNoCodeAndTheFirstGlyphKeepsACode) {
    // Glyph 0 lists the sequence "A" + combining acute after its own code;
    // the sequence's "A" must not take code 65 from glyph 65 - shift.
    Psf psf{2, 8, 16, 256, 11, true, 3};
    const Result<PsfFont> result = read_psf(psf.bytes());
    ASSERT_TRUE(result) << result.problem().why;
    // With a shift of 3, 'A' belongs to glyph 62, and glyph 0 keeps code 3 even though its table
    // entry also lists a sequence.
    EXPECT_EQ(result->glyph_of_code['A'], 'A' - 3);
    EXPECT_EQ(result->glyph_of_code[3], 0);

    // Two glyphs naming the same character: the first keeps it.
    Psf psf1{1, 8, 8, 256, 6, true, 0};
    Bytes bytes = psf1.bytes();
    // Glyph 0's entry (the first of the table) becomes 'B', which glyph 66 also names.
    const size_t table = 4 + 256 * 8;
    bytes[table] = 'B';
    const Result<PsfFont> twice = read_psf(bytes);
    ASSERT_TRUE(twice) << twice.problem().why;
    EXPECT_EQ(twice->glyph_of_code['B'], 0);
    // Glyph 0's only entry is now 'B', so code 0 is left with no glyph.
    EXPECT_EQ(twice->glyph_of_code[0], -1);
}

TEST(PsfReader, DamagedFilesAreRefusedWithTheirFault) {
    auto psf2 = [] { return Psf{2, 8, 16, 256, 11, true, 0}.bytes(); };
    // Takes the bytes by value and stores v little-endian in the copy, so each case damages its
    // own copy of the file.
    auto set32 = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const Bytes good2 = psf2();
    const Bytes good1 = Psf{1, 8, 16, 256, 11, true, 0}.bytes();
    // A PSF2 header is 32 bytes and a PSF1 header 4; 8-pixel rows take one byte each, so 256
    // glyphs of 16 rows take 4096 bytes.
    const size_t table2 = 32 + 256 * 16, table1 = 4 + 256 * 16;
    Bytes bad_utf8 = good2;
    bad_utf8[table2] = 0xC3;   // a lead byte followed by a non-continuation byte
    Bytes overlong_lead = good2;
    overlong_lead[table2] = 0xF8;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // PSF2 header words used here: version at 4, header size at 8, glyph count at 16, glyph size
    // at 20, height at 24, width at 28.
    const Case cases[] = {
        {"PSF1 header cut", Bytes(good1.begin(), good1.begin() + 3), "PSF1 header is cut short"},
        {"PSF1 header only", Bytes(good1.begin(), good1.begin() + 4), "glyphs are cut short"},
        {"PSF1 height 0",
         [&] {
             Bytes b = good1;
             b[3] = 0;
             return b;
         }(),
         "0 rows high"},
        {"PSF1 table cut", Bytes(good1.begin(), good1.end() - 1), "Unicode table ends early"},
        {"PSF1 table missing", Bytes(good1.begin(), good1.begin() + static_cast<long>(table1)),
         "Unicode table ends early"},
        {"PSF2 header cut", Bytes(good2.begin(), good2.begin() + 31), "PSF2 header is cut short"},
        {"PSF2 version 1", set32(good2, 4, 1), "version 1"},
        {"PSF2 header size past the file", set32(good2, 8, 1u << 30), "header size"},
        {"PSF2 header size under 32", set32(good2, 8, 16), "header size"},
        {"PSF2 no glyphs", set32(good2, 16, 0), "claims 0 glyphs"},
        {"PSF2 glyph count past the file", set32(good2, 16, 100000), "cut short"},
        {"PSF2 huge glyph count", set32(good2, 16, 0xFFFFFFFF), "glyphs"},
        {"PSF2 glyph size not width x height", set32(good2, 20, 15), "glyph size 15"},
        {"PSF2 width 0", set32(good2, 28, 0), "0 x 16"},
        {"PSF2 giant glyphs", set32(set32(good2, 28, 4000), 20, 500 * 16), "4000 x 16"},
        {"PSF2 height 0", set32(good2, 24, 0), "8 x 0"},
        {"PSF2 glyphs cut", Bytes(good2.begin(), good2.begin() + 1000), "glyphs are cut short"},
        {"PSF2 table cut", Bytes(good2.begin(), good2.end() - 1), "Unicode table ends early"},
        {"PSF2 malformed UTF-8", bad_utf8, "malformed UTF-8"},
        {"PSF2 invalid lead byte", overlong_lead, "malformed UTF-8"},
        {"UTF-8 cut at the end",
         [&] {
             Bytes b = good2;
             b.back() = 0xE2;
             return b;
         }(),
         "malformed UTF-8"},
        {"no magic", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
        {"empty", Bytes{}, "not a PSF font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the file's size, so a read past it is a read
        // past the allocation that the sanitizer build reports.
        const Bytes exact(c.bytes);
        const Result<PsfFont> result = read_psf(exact);
        ASSERT_FALSE(result);
        // Messages are matched as substrings, so only the named fragment has to appear in the
        // text.
        EXPECT_NE(result.problem().why.find(c.message), std::string::npos) << result.problem().why;
    }
}

TEST(PsfReader, EveryShorterFileIsRefused) {
    for (const Psf& psf : {Psf{1, 8, 6, 256, 4, true, 0}, Psf{2, 10, 6, 256, 4, true, 0}}) {
        const Bytes whole = psf.bytes();
        ASSERT_TRUE(read_psf(whole).ok());
        // Covers every length from 0 bytes to one byte short, so the Unicode table's last byte is
        // also required.
        for (size_t size = 0; size < whole.size(); ++size) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<long>(size));
            ASSERT_FALSE(read_psf(part).ok())
                << "version " << psf.version << ", " << size << " bytes";
        }
    }
}

TEST(PsfReader, MagicNumbers) {
    // The PSF1 magic is two bytes and the PSF2 magic is four; a shorter prefix of either is not
    // accepted.
    EXPECT_TRUE(is_psf(Bytes{0x36, 0x04}));
    EXPECT_TRUE(is_psf(Bytes{0x72, 0xB5, 0x4A, 0x86}));
    EXPECT_FALSE(is_psf(Bytes{0x72, 0xB5, 0x4A}));
    EXPECT_FALSE(is_psf(Bytes{0x36}));
    EXPECT_FALSE(is_psf(Bytes{}));
}

}   // namespace
