// The picture: 320x200 palette indices in memory, read from and written to
// ZSoft PCX files (128-byte header kept unexamined, run-length coded rows, a
// 256-colour palette at the end). Picture pixels use palette entries 16 to
// 255: file index k is screen index k + 16, modulo 256.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "app/layout.h"
#include "gfx/raster.h"

extern std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> picture;
extern RasterForm picture_form;
extern const CopyCorners picture_copy;   // (0, 0, 319, 199) both ways
extern std::array<uint8_t, 128> pcx_header;
extern std::array<uint8_t, 768> pcx_palette;
// True while the picture has changes (stamps, undos) that no save holds.
extern bool picture_changed;

// True when name (in the working directory) is the file the picture was
// loaded from or last saved to.
bool is_picture_file(const char* name);

// What is refused: a file whose header is not that of a 320x200 picture of
// one 8-bit plane, run-length coded.
constexpr const char* NOT_A_PICTURE = "not a 320x200 256-colour PCX picture";

// Reads picture_name in the working directory and refreshes the editor
// screen. Returns true when the picture was loaded; a file that cannot be
// opened or read, or is not such a picture, changes nothing and is reported
// with an alert naming the file and the reason.
bool load_picture();
// Writes the picture to picture_name in the working directory, through a
// temporary file beside it that is renamed over it once complete. Returns
// true when the file was written whole; a failure is reported with an alert
// naming the file and the reason, and leaves an old file of that name as it
// was.
bool save_picture();

// The header fields the reader relies on, checked before anything changes:
// null for a picture it decodes correctly, else what is wrong. Only these
// fields are examined; the rest is kept and written back as read.
const char* check_pcx_header(const std::array<uint8_t, 128>& header);

// Whole picture files on an open file: read_picture fills the header,
// picture and palette buffers. It returns null, or the reason (with nothing
// changed) when the file cannot be read or its header is refused; a file
// that ends early still loads, its missing bytes read as -1 (colour 15).
// write_picture writes them out (errors show in ferror).
const char* read_picture(std::FILE* file);
void write_picture(std::FILE* file);

// Row coders on an open file: 320 pixels a row.
void read_pcx_row(std::FILE* file, uint8_t* row);
// next_row_first: the pixel after position 319, or -1 for the last row.
void write_pcx_row(std::FILE* file, const uint8_t* row, int next_row_first);

// Tests: picture, header and palette zeroed.
void reset_picture();
