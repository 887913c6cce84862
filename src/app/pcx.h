// The picture: 320x200 palette indices in memory, read from and written to
// ZSoft PCX files (128-byte header kept unexamined, run-length coded rows, a
// 256-colour palette at the end). Picture pixels use palette entries 16 to
// 255: file index k is screen index k + 16, modulo 256.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "gfx/raster.h"

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;

extern std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> picture;
extern RasterForm picture_form;
extern const CopyCorners picture_copy;   // (0, 0, 319, 199) both ways
extern std::array<uint8_t, 128> pcx_header;
extern std::array<uint8_t, 768> pcx_palette;

// Reads picture_name in the working directory and refreshes the editor
// screen. Returns true when the picture was loaded; a file that cannot be
// opened or read changes nothing and is reported with an alert.
bool load_picture();
// Writes the picture to picture_name in the working directory, through a
// temporary file beside it that is renamed over it once complete. Returns
// true when the file was written whole; a failure is reported with an alert
// and leaves an old file of that name as it was.
bool save_picture();

// Whole picture files on an open file: read_picture fills the header,
// picture and palette buffers (false, with nothing changed, when the file
// cannot be read at all); write_picture writes them out (errors show in
// ferror).
bool read_picture(std::FILE* file);
void write_picture(std::FILE* file);

// Row coders on an open file: 320 pixels a row.
void read_pcx_row(std::FILE* file, uint8_t* row);
// next_row_first: the pixel after position 319, or -1 for the last row.
void write_pcx_row(std::FILE* file, const uint8_t* row, int next_row_first);

// Tests: picture, header and palette zeroed.
void reset_picture();
