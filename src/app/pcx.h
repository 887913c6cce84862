// The picture: 320x200 palette indices in memory, read from and written to
// ZSoft PCX files (128-byte header kept unexamined, run-length coded rows, a
// 256-colour palette at the end). Picture pixels use palette entries 16 to
// 255: file index k is screen index k + 16, modulo 256.
#pragma once
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "app/layout.h"
#include "device/problem.h"
#include "gfx/raster.h"

struct Editor;

constexpr int PCX_HEADER_SIZE = 128;
constexpr int PCX_PALETTE_SIZE = 3 * PALETTE_SIZE;

// The whole picture area, the same corners in the picture and on the screen.
constexpr CopyCorners PICTURE_COPY{{0, 0, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1},
                                   {0, 0, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1}};

// A file by identity, so that any path to it is recognised.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

// The picture the editor works on, and the file it came from or went to last.
struct Picture {
    std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> pixels{};
    // The pixels as a raster for copies; it points into this very object,
    // which is therefore never copied.
    RasterForm form{pixels.data(), PICTURE_WIDTH, PICTURE_HEIGHT};
    std::array<uint8_t, PCX_HEADER_SIZE> header{};
    std::array<uint8_t, PCX_PALETTE_SIZE> palette{};
    FileIdentity file;
    // True while the picture has changes (stamps, undos) that no save holds.
    bool changed = false;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// True when name (in the working directory) is the file the picture was
// loaded from or last saved to.
bool is_picture_file(const Picture& picture, const char* name);

// What is refused: a file whose header is not that of a 320x200 picture of
// one 8-bit plane, run-length coded.
constexpr const char* NOT_A_PICTURE = "not a 320x200 256-colour PCX picture";

// Reads the editor's picture name in the working directory and refreshes the
// editor screen. Returns true when the picture was loaded; a file that cannot
// be opened or read, or is not such a picture, changes nothing and is
// reported with an alert naming the file and the reason.
bool load_picture(Editor& editor);
// Writes the picture to the editor's picture name in the working directory,
// through the atomic writer. Returns true when the file was written whole; a
// failure is reported with an alert naming the file and the reason, and
// leaves an old file of that name as it was.
bool save_picture(Editor& editor);

// The header fields the reader relies on, checked before anything changes:
// a Problem saying what is wrong unless the reader decodes the picture
// correctly. Only these fields are examined; the rest is kept and written
// back as read.
Result<void> check_pcx_header(const std::array<uint8_t, PCX_HEADER_SIZE>& header);

// Whole picture files on an open file: read_picture fills the picture's
// header, pixels and palette, or leaves them all as they were and says why
// when the file cannot be read or its header is refused; a file that ends
// early still loads, its missing bytes read as -1 (colour 15). write_picture
// writes them out (errors show in ferror).
Result<void> read_picture(Picture& picture, std::FILE* file);
void write_picture(const Picture& picture, std::FILE* file);

// Row coders on an open file: 320 pixels a row.
void read_pcx_row(std::FILE* file, uint8_t* row);
// next_row_first: the pixel after position 319, or -1 for the last row.
void write_pcx_row(std::FILE* file, const uint8_t* row, int next_row_first);
