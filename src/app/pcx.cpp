#include "app/pcx.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/other_pictures.h"
#include "app/panels.h"
#include "app/user_files.h"
#include "imaging/png_writer.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "device/file_io.h"
#include "device/files.h"

namespace {

FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino, true}; }

constexpr int PALETTE_BYTES = PCX_PALETTE_SIZE;
constexpr int PICTURE_PALETTE_BYTES = 3 * PICTURE_COLOUR_COUNT;
constexpr int PALETTE_MARK = 12;
constexpr int RUN_FLAG = 192;
constexpr int LONGEST_RUN = 63;

// Header fields, little-endian words.
namespace pcx_field {
constexpr int manufacturer = 0, encoding = 2, bits_per_pixel = 3, x_min = 4, y_min = 6, x_max = 8,
              y_max = 10, planes = 65, bytes_per_line = 66;
}
constexpr int ZSOFT = 10, RUN_LENGTH = 1;

int header_word(const std::array<uint8_t, PCX_HEADER_SIZE>& h, int offset) {
    return read_le16(h.data() + offset);
}

// Screen index to file index and back.
uint8_t to_file(uint8_t pixel) { return static_cast<uint8_t>(pixel - FIRST_PICTURE_COLOUR); }
uint8_t to_screen(int byte) { return static_cast<uint8_t>(byte + FIRST_PICTURE_COLOUR); }

void show_picture(Editor& editor) {
    set_cursor(CURSOR_HIDE);
    copy_raster(current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form, screen_form);
    for (int16_t c = FIRST_PICTURE_COLOUR; c < PALETTE_SIZE; ++c) draw_swatch(c);
    select_font(current_handle, SMALL_FONT);
    set_text_colour(current_handle, 1);
    draw_text(current_handle, 6, 232, "B");
    choose_font(editor, LABEL_FONT);
    set_cursor(CURSOR_SHOW);
}

// Writes the picture through the file module's writer: into a fresh file
// beside the target, renamed over it only once every byte is on the disk,
// so a failed save never leaves a cut-off picture where a good one was. A
// name ending in .png gets a PNG file, any other a PCX file.
Result<void> write_picture_file(const Picture& picture, const char* name) {
    return write_file(name, [&picture, png = is_png_name(name)](std::FILE* file) {
        if (png) return write_png(file, indexed_of(picture));
        write_picture(picture, file);
        return Result<void>{};
    });
}

// A read error as a Problem: the system's reason.
Problem read_error() { return {"", "", std::strerror(errno)}; }

// The whole of an open picture file, up to the largest the picture library takes.
Result<std::vector<uint8_t>> read_whole(std::FILE* file) {
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 65536> block;
    while (size_t got = std::fread(block.data(), 1, block.size(), file)) {
        if (bytes.size() + got > picture_limits::MAX_FILE_BYTES)
            return Problem{"", "", "too large"};
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
    }
    if (std::ferror(file)) return read_error();
    return bytes;
}

// True when a PCX file's pixels use its palette entries 240 to 255, which
// the screen keeps for the system's colours: such a picture is brought in.
// A file cut short reads its missing pixels as entry 255, and has no
// palette at its end to give that entry a colour.
bool uses_system_entries(const Picture& read, const std::vector<uint8_t>& bytes) {
    const bool has_palette = bytes.size() >= PCX_HEADER_SIZE + PALETTE_BYTES + 1 &&
                             bytes[bytes.size() - PALETTE_BYTES - 1] == PALETTE_MARK;
    return has_palette && std::any_of(read.pixels.begin(), read.pixels.end(),
                                      [](uint8_t p) { return p < FIRST_PICTURE_COLOUR; });
}

}   // namespace

// The row coders go one byte at a time through stdio's buffer; the program
// has one thread, so the unlocked byte calls spare a lock per pixel.
void read_pcx_row(std::FILE* file, uint8_t* row) {
    int p = 0;
    while (p < PICTURE_WIDTH) {
        // Past the end of the file getc gives -1: a literal pixel of 15.
        int b = getc_unlocked(file);
        if (b < RUN_FLAG) {
            row[p++] = to_screen(b);
            continue;
        }
        int n = b & LONGEST_RUN;
        uint8_t v = to_screen(getc_unlocked(file));
        // A run reaching past the row's end is cut there; its rest is lost.
        for (; n > 0 && p < PICTURE_WIDTH; --n) row[p++] = v;
    }
}

void write_pcx_row(std::FILE* file, const uint8_t* row, int next_row_first) {
    auto follower = [&](int i) { return i + 1 < PICTURE_WIDTH ? row[i + 1] : next_row_first; };
    int i = 0;
    while (i < PICTURE_WIDTH) {
        // A stretch of L equal pixels becomes a run of L - 1: the last pixel
        // of the stretch has no equal follower and starts the next step.
        int n = 0;
        while (n < LONGEST_RUN && i + n < PICTURE_WIDTH && row[i + n] == follower(i + n)) ++n;
        uint8_t value = to_file(row[i]);
        if (n > 0) {
            putc_unlocked(RUN_FLAG + n, file);
            putc_unlocked(value, file);
            i += n;
        } else {
            if (value >= RUN_FLAG) putc_unlocked(RUN_FLAG + 1, file);
            putc_unlocked(value, file);
            ++i;
        }
    }
}

Result<void> check_pcx_header(const std::array<uint8_t, PCX_HEADER_SIZE>& h) {
    const bool fits = h[pcx_field::manufacturer] == ZSOFT && h[pcx_field::encoding] == RUN_LENGTH &&
                      h[pcx_field::bits_per_pixel] == 8 && h[pcx_field::planes] == 1 &&
                      header_word(h, pcx_field::x_min) == 0 &&
                      header_word(h, pcx_field::y_min) == 0 &&
                      header_word(h, pcx_field::x_max) == PICTURE_WIDTH - 1 &&
                      header_word(h, pcx_field::y_max) == PICTURE_HEIGHT - 1 &&
                      header_word(h, pcx_field::bytes_per_line) == PICTURE_WIDTH;
    if (fits) return {};
    return Problem{"", "", NOT_A_PICTURE};
}

Result<void> read_picture(Picture& picture, std::FILE* file) {
    std::array<uint8_t, PCX_HEADER_SIZE> header{};
    const size_t got = std::fread(header.data(), 1, header.size(), file);
    if (std::ferror(file)) return read_error();
    if (got != header.size()) return Problem{"", "", NOT_A_PICTURE};
    if (Result<void> fits = check_pcx_header(header); !fits) return fits;
    // Decoded aside, so a read error part-way changes nothing.
    std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> pixels;
    for (int y = 0; y < PICTURE_HEIGHT; ++y) read_pcx_row(file, pixels.data() + y * PICTURE_WIDTH);
    if (std::ferror(file)) return read_error();
    // A file too short to hold a palette keeps the palette it had.
    std::array<uint8_t, PICTURE_PALETTE_BYTES> colours;
    const bool has_palette = std::fseek(file, -PALETTE_BYTES, SEEK_END) == 0 &&
                             std::fread(colours.data(), 1, colours.size(), file) == colours.size();
    if (std::ferror(file)) return read_error();
    picture.header = header;
    picture.pixels = pixels;
    if (has_palette) std::copy(colours.begin(), colours.end(), picture.palette.begin());
    return {};
}

void write_picture(const Picture& picture, std::FILE* file) {
    std::fwrite(picture.header.data(), 1, picture.header.size(), file);
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        const uint8_t* row = picture.pixels.data() + y * PICTURE_WIDTH;
        int next = y + 1 < PICTURE_HEIGHT ? row[PICTURE_WIDTH] : -1;
        write_pcx_row(file, row, next);
    }
    putc_unlocked(PALETTE_MARK, file);
    std::fwrite(picture.palette.data(), 1, PICTURE_PALETTE_BYTES, file);
    const std::array<uint8_t, PALETTE_BYTES - PICTURE_PALETTE_BYTES> unused{};
    std::fwrite(unused.data(), 1, unused.size(), file);
}

bool load_picture(Editor& editor) {
    const char* name = editor.folders.picture_name;
    Picture& picture = editor.picture;
    const char* reason = nullptr;
    File file = open_user_file(name, &reason);
    if (!file) {
        report_file_problem("Can't open picture!", name, reason);
        return false;
    }
    Result<std::vector<uint8_t>> bytes = read_whole(file.get());
    if (!bytes) {
        report_file_problem("Can't open picture!", name, bytes.problem().why.c_str());
        return false;
    }
    struct stat info {};
    const FileIdentity source =
        fstat(fileno(file.get()), &info) == 0 ? identity_of(info) : FileIdentity{};
    file.reset();

    // Read aside, so that a picture that is not taken changes nothing.
    auto read = std::make_unique<Picture>();
    read->palette = picture.palette;
    bool read_as_pcx = false;
    if (!bytes->empty()) {
        std::FILE* memory = fmemopen(bytes->data(), bytes->size(), "rb");
        read_as_pcx = memory && read_picture(*read, memory);
        if (memory) std::fclose(memory);
    }
    // Its own file stays the picture's file only when a save over it keeps
    // every pixel: a PCX or PNG opened as it is.
    bool keeps_source = read_as_pcx, changed = false;
    if (!read_as_pcx || uses_system_entries(*read, *bytes)) {
        auto other = open_other_picture(editor, name, *bytes);
        if (!other && !read_as_pcx) {
            report_file_problem("Can't open picture!", name, other.problem().why.c_str());
            return false;
        }
        // A PCX file the picture library cannot read stays as the PCX reader read it.
        if (other && !*other) return false;
        if (other) {
            take_picture(*read, (*other)->picture);
            changed = (*other)->brought_in;
            keeps_source = !changed && ((*other)->kind == PictureKind::pcx ||
                                        (*other)->kind == PictureKind::png);
        }
    }
    picture.header = read->header;
    picture.pixels = read->pixels;
    picture.palette = read->palette;
    picture.file = keeps_source ? source : FileIdentity{};
    picture.changed = changed;

    editor.panels.first_colour = editor.panels.last_colour = FIRST_PICTURE_COLOUR;
    forget_undo(editor.caption);
    set_colours(FIRST_PICTURE_COLOUR, PICTURE_COLOUR_COUNT, picture.palette.data());
    show_picture(editor);
    set_display_title(name);
    return true;
}

bool save_picture(Editor& editor) {
    const char* name = editor.folders.picture_name;
    Picture& picture = editor.picture;
    const Result<void> written = write_picture_file(picture, name);
    if (written) {
        struct stat info {};
        picture.file = stat(name, &info) == 0 ? identity_of(info) : FileIdentity{};
        picture.changed = false;
        // The picture is now this file.
        set_display_title(name);
        return true;
    }
    const int error = errno;
    // Refused for want of permission where the folder is what refuses it:
    // the user can do nothing about the file itself.
    const std::string folder = folder_of(name);
    if ((error == EACCES || error == EPERM || error == EROFS) && folder_refuses_writing(folder))
        report_folder_problem("Can't save picture!", name, folder.c_str(), std::strerror(error));
    else
        report_file_problem("Can't save picture!", name, written.problem().why.c_str());
    return false;
}

bool is_picture_file(const Picture& picture, const char* name) {
    struct stat info {};
    return picture.file.known && stat(name, &info) == 0 && info.st_dev == picture.file.device &&
           info.st_ino == picture.file.inode;
}
