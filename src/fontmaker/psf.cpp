// PSF1 and PSF2 console fonts read from a span of bytes. Every field is
// checked against the span before it is used.
#include "fontmaker/psf.h"

#include <cstddef>

#include "device/files.h"
#include "device/utf8.h"

namespace {

// starts_with compares a span's leading bytes with these, and read_psf tries PSF2's before PSF1's.
constexpr std::array<uint8_t, 2> PSF1_MAGIC{0x36, 0x04};
constexpr std::array<uint8_t, 4> PSF2_MAGIC{0x72, 0xB5, 0x4A, 0x86};

constexpr size_t PSF1_HEADER_SIZE = 4;
constexpr int PSF1_MODE_512 = 0x01;            // 512 glyphs, else 256
// Either bit set means a table follows, so read_psf1 tests the mode against both bits at once.
constexpr int PSF1_MODE_TABLE = 0x02 | 0x04;   // a Unicode table follows the glyphs
constexpr uint32_t PSF1_SEPARATOR = 0xFFFF;    // ends one glyph's entries
constexpr uint32_t PSF1_SEQUENCE = 0xFFFE;     // starts its multi-character entries

constexpr size_t PSF2_HEADER_SIZE = 32;
constexpr uint32_t PSF2_FLAG_TABLE = 0x01;
constexpr uint8_t PSF2_SEPARATOR = 0xFF;
// These two byte values never begin a UTF-8 character, so read_psf2_table can test for them before
// decoding.
constexpr uint8_t PSF2_SEQUENCE = 0xFE;
// More glyphs than Unicode has characters: a damaged count.
constexpr uint32_t PSF2_MOST_GLYPHS = 0x110000;

// A glyph's single characters claim their Latin-1 codes; the first glyph to
// claim a code keeps it.
void claim(PsfFont& font, uint32_t character, int glyph) {
    // Codes at or past PSF_CODE_COUNT are dropped, and a code that already holds a glyph (not -1)
    // keeps it. If glyphs 5 and 9 both list the same code, it stays at glyph 5.
    if (character < PSF_CODE_COUNT && font.glyph_of_code[character] < 0)
        font.glyph_of_code[character] = glyph;
}

// Used when no Unicode table is given: glyph n stands for code n. With glyph_count 100, codes 0 to
// 99 map to themselves and code 100 onward maps to -1.
void map_codes_to_glyphs(PsfFont& font) {
    for (int code = 0; code < PSF_CODE_COUNT; ++code)
        font.glyph_of_code[static_cast<size_t>(code)] = code < font.glyph_count ? code : -1;
}

// PSF1 table: 16-bit entries per glyph, single characters, then sequences
// after PSF1_SEQUENCE, closed by PSF1_SEPARATOR.
std::string read_psf1_table(std::span<const uint8_t> table, PsfFont& font) {
    // One cursor runs through the whole table, so each glyph's list starts where the previous
    // glyph's separator ended.
    size_t at = 0;
    for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequences = false;
        for (;;) {
            // Each entry is two little-endian bytes. A glyph whose separator is never reached
            // fails the whole font.
            if (at + 2 > table.size()) return "its Unicode table ends early";
            const uint32_t entry = read_le16(table.data() + at);
            at += 2;
            if (entry == PSF1_SEPARATOR) break;
            // After the sequence marker, entries up to the separator are skipped, so only single
            // characters claim codes.
            if (entry == PSF1_SEQUENCE)
                in_sequences = true;
            else if (!in_sequences)
                claim(font, entry, glyph);
        }
    }
    // An empty string means success; the readers test error.empty().
    return {};
}

// PSF2 table: UTF-8 per glyph, single characters, then sequences after
// PSF2_SEQUENCE, closed by PSF2_SEPARATOR.
std::string read_psf2_table(std::span<const uint8_t> table, PsfFont& font) {
    // The view shares the span's bytes, so next_utf8 advances the same index that table[at] reads.
    const std::string_view text(reinterpret_cast<const char*>(table.data()), table.size());
    size_t at = 0;
    for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequences = false;
        for (;;) {
            if (at >= table.size()) return "its Unicode table ends early";
            const uint8_t byte = table[at];
            if (byte == PSF2_SEPARATOR) {
                ++at;
                break;
            }
            if (byte == PSF2_SEQUENCE) {
                ++at;
                in_sequences = true;
                continue;
            }
            // next_utf8 moves at past the decoded character, so the loop always makes progress or
            // returns.
            const std::optional<char32_t> character = next_utf8(text, at);
            if (!character) return "its Unicode table holds malformed UTF-8";
            if (!in_sequences) claim(font, *character, glyph);
        }
    }
    return {};
}

// The Problem carries only the reason.
Problem fail(std::string why) { return Problem{"", "", std::move(why)}; }

Result<PsfFont> read_psf1(std::span<const uint8_t> bytes) {
    // The header holds the magic, a mode byte at offset 2 and the glyph height at offset 3.
    if (bytes.size() < PSF1_HEADER_SIZE) return fail("its PSF1 header is cut short");
    PsfFont font;
    font.version = 1;
    const int mode = bytes[2];
    // PSF1 glyphs are always 8 pixels wide, so each row is one byte.
    font.width = 8;
    font.height = bytes[3];
    font.row_bytes = 1;
    font.glyph_count = (mode & PSF1_MODE_512) ? 512 : 256;
    font.unicode_table = (mode & PSF1_MODE_TABLE) != 0;
    // A zero height would give zero glyph bytes and an empty font.
    if (font.height == 0) return fail("its glyphs are 0 rows high");
    const size_t glyph_bytes =
        static_cast<size_t>(font.glyph_count) * static_cast<size_t>(font.height);
    // This subtraction cannot wrap because the header size was checked above.
    if (bytes.size() - PSF1_HEADER_SIZE < glyph_bytes) return fail("its glyphs are cut short");
    // With 256 glyphs of 16 rows, the glyphs take 4096 bytes and any table starts at byte 4100.
    const auto glyphs = bytes.subspan(PSF1_HEADER_SIZE, glyph_bytes);
    font.bitmaps.assign(glyphs.begin(), glyphs.end());
    if (font.unicode_table) {
        // Every code is marked unclaimed so that claim lets the first glyph listing a code win.
        font.glyph_of_code.fill(-1);
        std::string error = read_psf1_table(bytes.subspan(PSF1_HEADER_SIZE + glyph_bytes), font);
        if (!error.empty()) return fail(std::move(error));
    } else {
        map_codes_to_glyphs(font);
    }
    return font;
}

Result<PsfFont> read_psf2(std::span<const uint8_t> bytes) {
    if (bytes.size() < PSF2_HEADER_SIZE) return fail("its PSF2 header is cut short");
    // Little-endian fields sit at fixed offsets after the 4-byte magic.
    const uint32_t version = read_le32(bytes.data() + 4), header_size = read_le32(bytes.data() + 8),
                   flags = read_le32(bytes.data() + 12), count = read_le32(bytes.data() + 16),
                   glyph_size = read_le32(bytes.data() + 20), height = read_le32(bytes.data() + 24),
                   width = read_le32(bytes.data() + 28);
    if (version != 0) return fail("it is PSF2 version " + std::to_string(version) + ", not 0");
    // Glyphs start at header_size, which may exceed 32, so it must lie inside the file.
    if (header_size < PSF2_HEADER_SIZE || header_size > bytes.size())
        return fail("its header size " + std::to_string(header_size) + " does not fit the file");
    if (width == 0 || height == 0 || width > PSF_LARGEST_SIDE || height > PSF_LARGEST_SIDE)
        return fail("its glyphs are " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels");
    // Rows are padded to whole bytes. Width 10 gives 2 row bytes, so height 20 needs glyph_size
    // 40.
    const uint32_t row_bytes = (width + 7) / 8;
    if (glyph_size != row_bytes * height)
        return fail("its glyph size " + std::to_string(glyph_size) + " is not " +
                    std::to_string(row_bytes * height) + " bytes for " + std::to_string(width) +
                    " x " + std::to_string(height) + " pixels");
    if (count == 0 || count > PSF2_MOST_GLYPHS)
        return fail("it claims " + std::to_string(count) + " glyphs");
    const size_t glyph_bytes = static_cast<size_t>(count) * glyph_size;
    // header_size ≤ bytes.size() was checked above, so the subtraction cannot wrap.
    if (bytes.size() - header_size < glyph_bytes) return fail("its glyphs are cut short");

    PsfFont font;
    font.version = 2;
    font.width = static_cast<int>(width);
    font.height = static_cast<int>(height);
    font.row_bytes = static_cast<int>(row_bytes);
    font.glyph_count = static_cast<int>(count);
    font.unicode_table = (flags & PSF2_FLAG_TABLE) != 0;
    const auto glyphs = bytes.subspan(header_size, glyph_bytes);
    font.bitmaps.assign(glyphs.begin(), glyphs.end());
    if (font.unicode_table) {
        font.glyph_of_code.fill(-1);
        // When the table is empty, the first glyph fails with "ends early".
        std::string error = read_psf2_table(bytes.subspan(header_size + glyph_bytes), font);
        if (!error.empty()) return fail(std::move(error));
    } else {
        map_codes_to_glyphs(font);
    }
    return font;
}

template <size_t N>
bool starts_with(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& magic) {
    if (bytes.size() < N) return false;
    for (size_t i = 0; i < N; ++i)
        if (bytes[i] != magic[i]) return false;
    return true;
}

}   // namespace

// Glyphs lie one after another, height rows each of row_bytes bytes, leftmost pixel in the high
// bit. For x = 10 this reads row byte 1 with mask 0x20. g, x and y must lie within glyph_count,
// width and height.
bool PsfFont::ink(int g, int x, int y) const {
    const size_t row =
        (static_cast<size_t>(g) * static_cast<size_t>(height) + static_cast<size_t>(y)) *
        static_cast<size_t>(row_bytes);
    return (bitmaps[row + static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))) != 0;
}

// Only the magic is tested; read_psf checks the rest.
bool is_psf(std::span<const uint8_t> bytes) {
    return starts_with(bytes, PSF1_MAGIC) || starts_with(bytes, PSF2_MAGIC);
}

Result<PsfFont> read_psf(std::span<const uint8_t> bytes) {
    if (starts_with(bytes, PSF2_MAGIC)) return read_psf2(bytes);
    if (starts_with(bytes, PSF1_MAGIC)) return read_psf1(bytes);
    return fail("it is not a PSF font");
}
