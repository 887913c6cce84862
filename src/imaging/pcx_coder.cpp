/*
 * Reads and writes whole PCX files. decode_pcx checks the header, then decodes each row with one
 * shared read position, and takes the palette from the file's tail. encode_pcx writes the header
 * back unchanged and codes each row knowing the next row's first pixel. It then appends the mark
 * and a full 256-entry palette.
 */
#include "imaging/pcx_coder.h"

#include <algorithm>

#include "device/files.h"

namespace {

constexpr int PALETTE_MARK = 12;
// A byte with both top bits set starts a run; its low six bits, LONGEST_RUN used as a mask, are
// the count, so a run holds at most 63 pixels.
constexpr int RUN_FLAG = 192;
constexpr int LONGEST_RUN = 63;
constexpr int PAST_THE_END = 255;

// Header fields, little-endian words.
namespace pcx_field {
constexpr int manufacturer = 0, version = 1, encoding = 2, bits_per_pixel = 3, x_min = 4, y_min = 6,
              x_max = 8, y_max = 10, h_dpi = 12, v_dpi = 14, planes = 65, bytes_per_line = 66,
              palette_info = 68;
}
constexpr int RUN_LENGTH = 1, VERSION = 5, COLOUR_PALETTE = 1, DOTS_PER_INCH = 72;

int header_word(const PcxHeader& h, int offset) { return read_le16(h.data() + offset); }

// The byte at `at`, moved past; a byte past the end reads as 255.
int next_byte(std::span<const uint8_t> bytes, size_t& at) {
    const int b = at < bytes.size() ? bytes[at] : PAST_THE_END;
    // The position moves on past the end too, so `at` can end beyond bytes.size().
    ++at;
    return b;
}

}   // namespace

void decode_pcx_row(std::span<const uint8_t> bytes, size_t& at, uint8_t* row) {
    int p = 0;
    while (p < PCX_WIDTH) {
        const int b = next_byte(bytes, at);
        if (b < RUN_FLAG) {
            row[p++] = static_cast<uint8_t>(b);
            continue;
        }
        // A count of 0 (byte 192) writes no pixel but still uses up the value byte.
        int n = b & LONGEST_RUN;
        const auto v = static_cast<uint8_t>(next_byte(bytes, at));
        // A run reaching past the row's end is cut there; its rest is lost.
        for (; n > 0 && p < PCX_WIDTH; --n) row[p++] = v;
    }
}

void encode_pcx_row(std::vector<uint8_t>& out, const uint8_t* row, int next_row_first) {
    // For a row's last pixel the follower is the next row's first; -1, given for the last row,
    // equals no pixel. Runs still stop at the row's end. Example: a row ending 7,4,4 before a row
    // starting with 4 codes the two 4s as one run of 2; before any other row it codes them as a
    // run of 1 and then a literal 4.
    auto follower = [&](int i) { return i + 1 < PCX_WIDTH ? row[i + 1] : next_row_first; };
    int i = 0;
    while (i < PCX_WIDTH) {
        // A stretch of L equal pixels becomes a run of L - 1: the last pixel
        // of the stretch has no equal follower and starts the next step.
        int n = 0;
        while (n < LONGEST_RUN && i + n < PCX_WIDTH && row[i + n] == follower(i + n)) ++n;
        const uint8_t value = row[i];
        if (n > 0) {
            out.push_back(static_cast<uint8_t>(RUN_FLAG + n));
            out.push_back(value);
            i += n;
        } else {
            // A lone value of 192 or more would read as a run count, so it is written as a run of
            // one: 200 becomes 193, 200.
            if (value >= RUN_FLAG) out.push_back(RUN_FLAG + 1);
            out.push_back(value);
            ++i;
        }
    }
}

Result<void> check_pcx_header(const PcxHeader& h) {
    const bool fits = h[pcx_field::manufacturer] == PCX_MAKER &&
                      h[pcx_field::encoding] == RUN_LENGTH && h[pcx_field::bits_per_pixel] == 8 &&
                      h[pcx_field::planes] == 1 && header_word(h, pcx_field::x_min) == 0 &&
                      header_word(h, pcx_field::y_min) == 0 &&
                      header_word(h, pcx_field::x_max) == PCX_WIDTH - 1 &&
                      header_word(h, pcx_field::y_max) == PCX_HEIGHT - 1 &&
                      header_word(h, pcx_field::bytes_per_line) == PCX_WIDTH;
    if (fits) return {};
    return Problem{"", "", NOT_A_PICTURE};
}

Result<PcxPicture> decode_pcx(std::span<const uint8_t> bytes) {
    if (bytes.size() < PCX_HEADER_SIZE) return Problem{"", "", NOT_A_PICTURE};
    PcxPicture picture;
    std::copy_n(bytes.begin(), PCX_HEADER_SIZE, picture.header.begin());
    if (Result<void> fits = check_pcx_header(picture.header); !fits) return fits.problem();
    size_t at = PCX_HEADER_SIZE;
    for (int y = 0; y < PCX_HEIGHT; ++y)
        decode_pcx_row(bytes, at, picture.pixels.data() + y * PCX_WIDTH);
    // Only the length is tested, not the mark. A file of 768 bytes or more takes its palette from
    // its last 768, keeping the first 720.
    picture.has_palette = bytes.size() >= PCX_PALETTE_SIZE;
    if (picture.has_palette)
        std::copy_n(bytes.end() - PCX_PALETTE_SIZE, PCX_KEPT_PALETTE_SIZE, picture.palette.begin());
    return picture;
}

PcxHeader fresh_pcx_header() {
    // Fields not written stay 0, which x_min and y_min must be for check_pcx_header to accept the
    // header.
    PcxHeader h{};
    h[pcx_field::manufacturer] = PCX_MAKER;
    h[pcx_field::version] = VERSION;
    h[pcx_field::encoding] = RUN_LENGTH;
    h[pcx_field::bits_per_pixel] = 8;
    write_le16(h.data() + pcx_field::x_max, PCX_WIDTH - 1);
    write_le16(h.data() + pcx_field::y_max, PCX_HEIGHT - 1);
    write_le16(h.data() + pcx_field::h_dpi, DOTS_PER_INCH);
    write_le16(h.data() + pcx_field::v_dpi, DOTS_PER_INCH);
    h[pcx_field::planes] = 1;
    write_le16(h.data() + pcx_field::bytes_per_line, PCX_WIDTH);
    write_le16(h.data() + pcx_field::palette_info, COLOUR_PALETTE);
    return h;
}

std::vector<uint8_t> encode_pcx(const PcxHeader& header, std::span<const uint8_t> pixels,
                                std::span<const uint8_t, PCX_KEPT_PALETTE_SIZE> palette) {
    std::vector<uint8_t> out(header.begin(), header.end());
    out.reserve(PCX_HEADER_SIZE + 2 * pixels.size() + 1 + PCX_PALETTE_SIZE);
    for (int y = 0; y < PCX_HEIGHT; ++y) {
        const uint8_t* row = pixels.data() + y * PCX_WIDTH;
        // row[PCX_WIDTH] is the next row's first pixel, the rows being stored one after another.
        const int next = y + 1 < PCX_HEIGHT ? row[PCX_WIDTH] : -1;
        encode_pcx_row(out, row, next);
    }
    out.push_back(PALETTE_MARK);
    out.insert(out.end(), palette.begin(), palette.end());
    // Pads the 720 kept palette bytes with zeros to the full 768, for entries 240 to 255.
    out.resize(out.size() + PCX_PALETTE_SIZE - PCX_KEPT_PALETTE_SIZE, 0);
    return out;
}
