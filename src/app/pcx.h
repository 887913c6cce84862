// The picture: 320x200 palette indices in memory, read from and written to
// picture files (the imaging layer's PCX coder and PNG writer). Picture
// pixels use palette entries 16 to 255: file index k is screen index k + 16,
// modulo 256.
#pragma once
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "app/layout.h"
#include "device/problem.h"
#include "gfx/raster.h"
#include "imaging/import.h"
#include "imaging/pcx_coder.h"

struct Editor;

// The whole picture area, the same corners in the picture and on the screen.
constexpr CopyCorners PICTURE_COPY{{0, 0, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1},
                                   {0, 0, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1}};

// A file by identity, so that any path to it is recognised.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

// A file a picture was brought in from (made 320x200 in 240 colours): its
// name and what it held, which a save over a file names, as that is lost.
struct BroughtFrom {
    std::string name;
    PictureFacts facts;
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
    // Where a picture brought in came from, until it is saved (the file
    // written is then the picture itself) or another picture is opened.
    std::optional<BroughtFrom> brought_from;
    // True while the picture has changes (stamps, undos) that no save holds.
    bool changed = false;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// True when name (in the working directory) is the file the picture was
// loaded from or last saved to.
bool is_picture_file(const Picture& picture, const char* name);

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

// A PCX file's bytes into the picture: header, pixels and palette, or
// nothing changed and why when its header is refused; a file that ends early
// still loads, its missing bytes read as colour 15, and a file too short
// for a palette keeps the palette the picture had. write_picture writes the
// picture as a PCX file (errors show in ferror).
Result<void> read_picture(Picture& picture, std::span<const uint8_t> bytes);
void write_picture(const Picture& picture, std::FILE* file);
