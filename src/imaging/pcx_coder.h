// ZSoft PCX pictures of 320x200 in one 8-bit plane, as functions of bytes:
// the 128-byte header (only the fields the decoder relies on are checked;
// the rest is kept and written back as read), run-length coded rows and a
// 256-colour palette at the end. Pixels are the file's palette indices.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device/problem.h"

// The first byte of every PCX file: the mark of its maker, ZSoft.
constexpr uint8_t PCX_MAKER = 10;
constexpr int PCX_WIDTH = 320;
constexpr int PCX_HEIGHT = 200;
constexpr int PCX_HEADER_SIZE = 128;
constexpr int PCX_PALETTE_SIZE = 3 * 256;
// The palette entries a picture keeps: the first 240; the last 16 are the
// system's and are written as zeros.
constexpr int PCX_KEPT_PALETTE_SIZE = 3 * 240;

// What is refused: a file whose header is not that of a 320x200 picture of
// one 8-bit plane, run-length coded.
constexpr const char* NOT_A_PICTURE = "not a 320x200 256-colour PCX picture";

using PcxHeader = std::array<uint8_t, PCX_HEADER_SIZE>;

struct PcxPicture {
    PcxHeader header{};
    std::array<uint8_t, PCX_WIDTH * PCX_HEIGHT> pixels{};
    std::array<uint8_t, PCX_KEPT_PALETTE_SIZE> palette{};
    // False for a file too short to hold a palette: the caller keeps the
    // palette it had.
    bool has_palette = false;
};

// A Problem unless the header's fields are those the decoder reads right.
Result<void> check_pcx_header(const PcxHeader& header);

// Decodes a whole file. A file that ends early still decodes: each byte
// missing reads as 255 (a literal pixel of 255, or a run's value). The
// palette is the first 240 entries of the file's last 768 bytes, whatever
// stands before them.
Result<PcxPicture> decode_pcx(std::span<const uint8_t> bytes);

// The header of a fresh 320x200 picture, as a picture brought in gets.
PcxHeader fresh_pcx_header();

// The file: header, coded rows, 12 and the palette, entries 240 to 255 zeros.
std::vector<uint8_t> encode_pcx(const PcxHeader& header, std::span<const uint8_t> pixels,
                                std::span<const uint8_t, PCX_KEPT_PALETTE_SIZE> palette);

// Row coders: 320 pixels a row. The decoder reads from bytes at `at` and
// moves it past what it used; next_row_first is the pixel after position
// 319 for the encoder, or -1 for the last row.
void decode_pcx_row(std::span<const uint8_t> bytes, size_t& at, uint8_t* row);
void encode_pcx_row(std::vector<uint8_t>& out, const uint8_t* row, int next_row_first);
